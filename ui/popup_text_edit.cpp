/*
 * A plain text field with its own context menu and F1 help on the selected word. The menu is built
 * once in the constructor, and its items are enabled or disabled each time it is about to show.
 * Mouse and keyboard requests both end in openMenu, though by different events.
 */
#include "ui/popup_text_edit.h"

#include "core/texts.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

namespace kestrel {

// The menu is a child of the field and goes with it. Without the full set it starts empty, and
// openMenu shows nothing while it stays so.
PopupTextEdit::PopupTextEdit(QWidget* parent, MenuItems items)
    : QPlainTextEdit(parent), menu_(new QMenu(this)) {
    menu_->setObjectName("popupMenu");
    if (items == MenuItems::Full) addFullMenu();
}

QAction* PopupTextEdit::addItem(const char* name, const std::string& text,
                                void (PopupTextEdit::*run)()) {
    QAction* item = menu_->addAction(qtText(text), this, [this, run] { (this->*run)(); });
    // The object name is the key by which updateMenuItems finds the item again, so the two places
    // must agree.
    item->setObjectName(name);
    return item;
}

void PopupTextEdit::addFullMenu() {
    addItem("undo", localise("Undo"), &QPlainTextEdit::undo);
    menu_->addSeparator();
    addItem("cut", localise("Cut"), &QPlainTextEdit::cut);
    addItem("copy", localise("Copy"), &QPlainTextEdit::copy);
    addItem("paste", localise("Paste"), &PopupTextEdit::pastePlainText);
    addItem("delete", localise("Delete"), &PopupTextEdit::deleteSelection);
    addItem("selectAll", localise("Select All"), &QPlainTextEdit::selectAll);
    menu_->addSeparator();
    addItem("topicSearch", localise("Topic Search"), &PopupTextEdit::topicSearch);
    connect(menu_, &QMenu::aboutToShow, this, &PopupTextEdit::updateMenuItems);
}

void PopupTextEdit::updateMenuItems() {
    const bool writable = !isReadOnly();
    const bool selection = textCursor().hasSelection();
    const auto enable = [this](const char* name, bool on) {
        if (auto* item = menu_->findChild<QAction*>(name)) item->setEnabled(on);
    };
    enable("undo", writable && document()->isUndoAvailable());
    enable("cut", writable && selection);
    // Copying changes nothing, so it needs only a selection and stays available in a read-only
    // field.
    enable("copy", selection);
    enable("paste", writable && !QApplication::clipboard()->text().isEmpty());
    enable("delete", writable && selection);
    enable("selectAll", !document()->isEmpty());
}

void PopupTextEdit::pastePlainText() {
    if (isReadOnly()) return;
    // Inserting as plain text drops any formatting on the clipboard and replaces the current
    // selection.
    textCursor().insertText(QApplication::clipboard()->text());
    ensureCursorVisible();
}

void PopupTextEdit::deleteSelection() {
    if (!isReadOnly()) textCursor().removeSelectedText();
}

void PopupTextEdit::topicSearch() {
    showHelpOnSelection(textCursor().selectedText());
}

void PopupTextEdit::showHelpOnSelection(const QString& selection) {
    QString keyword;
    // Only the first word counts: "forward 50" looks up "forward". A selection of 80 characters or
    // more, or none at all, leaves the keyword empty.
    if (selection.size() < 80) {
        const QStringList words =
            selection.left(100).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (!words.isEmpty()) keyword = words.first();
    }
    HelpWindow::showKeyword(QApplication::activeWindow(), keyword);
}

void PopupTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) return topicSearch();
    QPlainTextEdit::keyPressEvent(event);
}

void PopupTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling of the release before the menu opens and blocks in
    // exec.
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) openMenu(event->globalPosition().toPoint());
}

// The press sends a context-menu event on some platforms; the menu waits for the release.
void PopupTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The base class is not called, so its standard menu does not appear as well. A request from
    // the keyboard has no mouse position to use, so the menu opens just below the caret, whose
    // rectangle is in viewport coordinates.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        openMenu(viewport()->mapToGlobal(cursorRect().bottomLeft()));
}

void PopupTextEdit::openMenu(const QPoint& globalPosition) {
    if (!menu_->isEmpty()) menu_->exec(globalPosition);
}

} // namespace kestrel
