// The text area every window of the desktop program uses: a plain-text edit with a
// context menu.
//
// The full menu is Undo, a separator, Cut, Copy, Paste, Delete, Select All, a separator
// and Topic Search; its items are enabled from the area's state each time it opens (an
// item that would change the text is disabled while the area is read-only, Select All
// needs text); F1 is Topic Search in either variant. The empty variant starts with no items: its
// owner fills the menu and keeps its items up to date on aboutToShow. The menu opens when the right
// button is released, at the pointer, or from the keyboard's menu key at the caret.
#pragma once

#include <QPlainTextEdit>

#include <string>

class QMenu;

namespace kestrel {

class PopupTextEdit : public QPlainTextEdit {
  public:
    enum class MenuItems { Full, Empty };

    explicit PopupTextEdit(QWidget* parent = nullptr, MenuItems items = MenuItems::Full);

    QMenu* menu() const { return menu_; }
    // Enables the full menu's items from the area's state; the menu does this on opening.
    void updateMenuItems();
    // Pastes the clipboard's plain text over the selection.
    void pastePlainText();
    void deleteSelection();
    // Help on the first word of a short selection, else the help index.
    void topicSearch();
    static void showHelpOnSelection(const QString& selection);

  protected:
    // F1 is Topic Search.
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void addFullMenu();
    QAction* addItem(const char* name, const std::string& text, void (PopupTextEdit::*run)());
    void openMenu(const QPoint& globalPosition);

    QMenu* menu_;
};

} // namespace kestrel
