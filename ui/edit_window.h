// A frame window whose whole client area is one text (a PopupTextEdit with the shared
// context menu), scrolling both ways without wrapping lines. Its own commands print the
// text as the printout "Logo" and select all of it; the window passes the focus it gets
// on to the text. The file editor builds on it.
#pragma once

#include <QMainWindow>

namespace kestrel {

class PopupTextEdit;

class TEditWindow : public QMainWindow {
  public:
    explicit TEditWindow(QWidget* parent = nullptr);

    PopupTextEdit* text() const { return text_; }
    void printText();
    void selectAll();

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    PopupTextEdit* text_;
};

} // namespace kestrel
