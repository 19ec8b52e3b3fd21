/*
 * Asks its question through a modal dialog and reduces the outcome to three answers: a button
 * closes the dialog with its own result code through done(), exec() hands that code back, and
 * ask() filters it.
 */
#include "ui/save_before_exit_dialog.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel {

SaveBeforeExitDialog::SaveBeforeExitDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("saveBeforeExit");
    setWindowTitle(qtText(localise("You have not saved to disk")));
    auto* layout = new QVBoxLayout(this);
    auto* first =
        new QLabel(qtText(localise("There are unsaved changes in the workspace.  If you "
                                   "exit without saving, these changes will be lost.  ")));
    first->setWordWrap(true);
    layout->addWidget(first);
    layout->addWidget(
        new QLabel(qtText(localise("Would you like to save your changes before exiting?"))));
    auto* buttons = new QHBoxLayout;
    // result is captured by value because a click comes after the constructor, and with it this
    // lambda's parameters, is gone.
    const auto addButton = [&](const char* name, const std::string& text, int result) {
        auto* button = new QPushButton(qtText(text), this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
        return button;
    };
    addButton("save", localise("&Save and Exit"), kSaveAndExit)->setDefault(true);
    addButton("dontSave", localise("&Don't Save"), kDontSave);
    addButton("cancel", localise("&Cancel"), kCancel);
    layout->addLayout(buttons);
}

int SaveBeforeExitDialog::ask() {
    const int result = exec();
    // Escape or the window's close button ends exec() with QDialog::Rejected, which is 0, and so
    // becomes kCancel, 2.
    return result == kSaveAndExit || result == kDontSave ? result : kCancel;
}

} // namespace kestrel
