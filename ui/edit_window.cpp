/*
 * Makes the text the window's central widget and sends focus and the print and select-all commands
 * on to it.
 */
#include "ui/edit_window.h"

#include "ui/picture_printout.h"
#include "ui/popup_text_edit.h"

namespace kestrel {

TEditWindow::TEditWindow(QWidget* parent) : QMainWindow(parent), text_(new PopupTextEdit(this)) {
    text_->setObjectName("editorText");
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // setCentralWidget() takes ownership, so text_ needs no delete.
    setCentralWidget(text_);
    setFocusProxy(text_);
}

void TEditWindow::printText() {
    printTextWithDialog(this, text_->document());
}

void TEditWindow::selectAll() {
    text_->selectAll();
}

void TEditWindow::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    text_->setFocus();
}

} // namespace kestrel
