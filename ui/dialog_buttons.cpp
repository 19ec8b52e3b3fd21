/*
 * Builds a row of three translated buttons, wires their clicks to the caller's action or to
 * closing the dialog, and adds the row to the given layout.
 */
#include "ui/dialog_buttons.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kestrel {

void addOkCancelApplyButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> apply) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(qtText(localise("&OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(qtText(localise("&Cancel")), QDialogButtonBox::RejectRole);
    QPushButton* applyButton =
        buttons->addButton(qtText(localise("&Apply")), QDialogButtonBox::ApplyRole);
    ok->setObjectName("ok");
    applyButton->setObjectName("apply");
    ok->setDefault(true);
    // Both connections hold their own copy of apply, so it stays callable after this function
    // returns; here it runs before the dialog closes.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, apply] {
        apply();
        dialog->close();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    QObject::connect(applyButton, &QPushButton::clicked, dialog, apply);
    layout->addWidget(buttons);
}

} // namespace kestrel
