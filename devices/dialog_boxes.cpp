/*
 * Answers the ready-made box requests with modal Qt dialogs. useDialogBoxes hands the one
 * presenter object to setBoxPresenter, and requests then come in through the BoxPresenter
 * interface. Each method turns its texts into Qt strings, runs a dialog until the user ends it and
 * turns the outcome into a plain value, with cancelling shown as false, an empty optional, 0 or an
 * empty text. No state is kept between calls, as each dialog is made afresh.
 */
#include "devices/dialog_boxes.h"

#include "core/texts.h"
#include "devices/ready_made_boxes.h"
#include "devices/widget_text.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel::devices {

namespace {

// Null when no window of the program is active; the dialog then simply has no parent.
QWidget* dialogOwner() {
    return QApplication::activeWindow();
}

struct ButtonName {
    QMessageBox::StandardButton button;
    const char* name;
};
constexpr ButtonName kButtonNames[] = {{QMessageBox::Ok, "OK"},
                                       {QMessageBox::Cancel, "Cancel"},
                                       {QMessageBox::Yes, "Yes"},
                                       {QMessageBox::No, "No"}};

// Relabels the standard buttons before showing, since Qt would otherwise use its own texts.
// box.button gives null for a button this box lacks, so one table serves both the two-button and
// the three-button boxes.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, std::string_view caption,
                                    std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, qtText(caption), qtText(text), buttons, dialogOwner());
    for (const auto& [button, name] : kButtonNames)
        if (QAbstractButton* shown = box.button(button)) shown->setText(qtText(localise(name)));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

class DialogPresenter final : public BoxPresenter {
  public:
    bool message(std::string_view caption, std::string_view text) override {
        return showBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    }

    std::optional<std::string> question(std::string_view caption,
                                        std::string_view prompt) override {
        QInputDialog dialog(dialogOwner());
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(qtText(caption));
        dialog.setLabelText(qtText(prompt));
        dialog.setOkButtonText(qtText(localise("OK")));
        dialog.setCancelButtonText(qtText(localise("Cancel")));
        // QInputDialog has no length setting of its own, so the limit goes on the line edit inside
        // it.
        if (auto* field = dialog.findChild<QLineEdit*>())
            field->setMaxLength(static_cast<int>(kLongestWindowText));
        // Cancelling gives no value, while OK on an empty field gives an empty text, so the two
        // can be told apart.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return logoText(dialog.textValue());
    }

    std::optional<bool> yesOrNo(std::string_view caption, std::string_view question) override {
        switch (showBox(QMessageBox::Question, caption, question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes: return true;
        case QMessageBox::No: return false;
        // Cancel, and also closing the box with Escape, which Qt reports as the Cancel button.
        default: return std::nullopt;
        }
    }

    // One line per choice, the first chosen to begin with; a double click chooses too. OK
    // with no line current takes the first; with no lines at all it chooses nothing.
    int select(std::string_view caption, const std::vector<std::string>& choices) override {
        QDialog dialog(dialogOwner());
        dialog.setObjectName("selectBox");
        dialog.setWindowTitle(qtText(caption));
        // The dialog is the parent of its widgets, so they are destroyed with it when it leaves
        // the stack.
        auto* list = new QListWidget(&dialog);
        list->setObjectName("choices");
        for (const std::string& choice : choices)
            list->addItem(qtText(choice));
        if (!choices.empty()) list->setCurrentRow(0);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setText(qtText(localise("OK")));
        buttons->button(QDialogButtonBox::Cancel)->setText(qtText(localise("Cancel")));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(list);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted || choices.empty()) return 0;
        // Rows count from 0 but the answer from 1, leaving 0 for no choice: row 2 gives 3, and no
        // current row (-1) gives 1.
        return std::max(list->currentRow(), 0) + 1;
    }

    std::string file(bool saving, std::string_view initial) override {
        const QString filter = qtText(localise("All Files")) + QStringLiteral(" (*)");
        const QString chosen =
            saving ? QFileDialog::getSaveFileName(dialogOwner(), qtText(localise("Save As")),
                                                  qtText(initial), filter)
                   : QFileDialog::getOpenFileName(dialogOwner(), qtText(localise("Open")),
                                                  qtText(initial), filter);
        // A cancelled file dialog gives a null string, which comes out here as an empty text.
        return fromUtf8(chosen.toStdString());
    }
};

DialogPresenter gDialogPresenter;

} // namespace

void useDialogBoxes(bool on) {
    setBoxPresenter(on ? &gDialogPresenter : nullptr);
}

} // namespace kestrel::devices
