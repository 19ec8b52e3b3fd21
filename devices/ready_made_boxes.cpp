#include "devices/ready_made_boxes.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/readers.h"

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

#include <optional>
#include <string>
#include <vector>

namespace kestrel::devices {

namespace {

constexpr int kLongestText = 255;

QString qtText(std::string_view text) {
    return QString::fromStdString(toUtf8(text));
}

std::string logoText(const QString& text) {
    std::string converted = fromUtf8(text.toStdString());
    if (converted.size() > kLongestText) converted.resize(kLongestText);
    return converted;
}

bool hasDisplay() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

NodeRef cancelled() {
    return raiseError(ErrorKind::Stopping, kNil);
}

// ---- console answers ------------------------------------------------------------------

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

// Shows the box on the console and reads the answer; nullopt at the end of input.
std::optional<std::string> askConsole(std::string_view caption, std::string_view text) {
    host().showMessageBox(caption, text);
    std::string line;
    if (!host().readConsoleLine(ConsoleMode::Input, text, line)) return std::nullopt;
    return trimmed(std::move(line));
}

bool isCancelWord(std::string_view answer) {
    return sameIgnoringCase(answer, "cancel") || sameIgnoringCase(answer, localise("Cancel"));
}

// ---- the boxes with a display ---------------------------------------------------------

QWidget* dialogOwner() {
    return QApplication::activeWindow();
}

void nameButtons(QDialogButtonBox& buttons) {
    if (QPushButton* ok = buttons.button(QDialogButtonBox::Ok)) ok->setText(qtText(localise("OK")));
    if (QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel))
        cancel->setText(qtText(localise("Cancel")));
}

struct ButtonName {
    QMessageBox::StandardButton button;
    const char* name;
};
constexpr ButtonName kButtonNames[] = {{QMessageBox::Ok, "OK"},
                                       {QMessageBox::Cancel, "Cancel"},
                                       {QMessageBox::Yes, "Yes"},
                                       {QMessageBox::No, "No"}};

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, std::string_view caption,
                                    std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, qtText(caption), qtText(text), buttons, dialogOwner());
    for (const auto& [button, name] : kButtonNames)
        if (QAbstractButton* shown = box.button(button)) shown->setText(qtText(localise(name)));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<std::string> askQuestion(std::string_view caption, std::string_view question) {
    QInputDialog dialog(dialogOwner());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(qtText(caption));
    dialog.setLabelText(qtText(question));
    dialog.setOkButtonText(qtText(localise("OK")));
    dialog.setCancelButtonText(qtText(localise("Cancel")));
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMaxLength(kLongestText);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return logoText(dialog.textValue());
}

// The selection box: one line per choice, the first chosen to begin with; 0 on Cancel.
int chooseFromList(std::string_view caption, const std::vector<std::string>& choices) {
    QDialog dialog(dialogOwner());
    dialog.setWindowTitle(qtText(caption));
    auto* list = new QListWidget(&dialog);
    for (const std::string& choice : choices)
        list->addItem(qtText(choice));
    if (!choices.empty()) list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    nameButtons(*buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return 0;
    return list->currentRow() + 1;
}

// ---- the primitives -------------------------------------------------------------------

NodeRef primMessagebox(NodeRef inputs) {
    const std::string caption = formatToText(inputAt(inputs, 0));
    const std::string text = formatToText(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    if (hasDisplay()) {
        if (showBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return cancelled();
        return gUnbound;
    }
    std::optional<std::string> answer = askConsole(caption, text);
    if (!answer || isCancelWord(*answer)) return cancelled();
    return gUnbound;
}

NodeRef primQuestionbox(NodeRef inputs) {
    const std::string caption = formatToText(inputAt(inputs, 0));
    const std::string question = formatToText(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    std::optional<std::string> answer =
        hasDisplay() ? askQuestion(caption, question) : askConsole(caption, question);
    if (!answer) return cancelled();
    if (answer->size() > kLongestText) answer->resize(kLongestText);
    return parseText(answer->data(), answer->size(), false, PlainString);
}

// The console's yes or no: English or the build's own words; nullopt asks again.
std::optional<bool> yesOrNo(std::string_view answer) {
    if (sameIgnoringCase(answer, "yes") || sameIgnoringCase(answer, localise("Yes"))) return true;
    if (sameIgnoringCase(answer, "no") || sameIgnoringCase(answer, localise("No"))) return false;
    return std::nullopt;
}

NodeRef primYesnobox(NodeRef inputs) {
    const std::string caption = formatToText(inputAt(inputs, 0));
    const std::string question = formatToText(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    if (hasDisplay()) {
        switch (showBox(QMessageBox::Question, caption, question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes: return truthWord(true);
        case QMessageBox::No: return truthWord(false);
        default: return cancelled();
        }
    }
    for (;;) {
        std::optional<std::string> answer = askConsole(caption, question);
        if (!answer || isCancelWord(*answer)) return cancelled();
        if (std::optional<bool> said = yesOrNo(*answer)) return truthWord(*said);
    }
}

// The console's choice: the number of an item or its text; 0 asks again.
int chosenItem(std::string_view answer, const std::vector<std::string>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (answer == choices[i]) return static_cast<int>(i + 1);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (sameIgnoringCase(answer, choices[i])) return static_cast<int>(i + 1);
    std::size_t digits = 0;
    int number = 0;
    while (digits < answer.size() && digits < 9 && answer[digits] >= '0' && answer[digits] <= '9')
        number = number * 10 + (answer[digits++] - '0');
    if (digits == 0 || digits != answer.size()) return 0;
    return number >= 1 && static_cast<std::size_t>(number) <= choices.size() ? number : 0;
}

std::string numberedChoices(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(i + 1) + " " + choices[i];
    }
    return text;
}

NodeRef primSelectbox(NodeRef inputs) {
    const std::string caption = formatToText(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    NodeRef list = readList(inputAt(inputs, 1));
    if (throwingNow()) return gUnbound;
    std::vector<std::string> choices;
    for (NodeRef cell = list; cell != kNil; cell = rest(cell))
        choices.push_back(formatToText(first(cell)));
    if (hasDisplay()) {
        const int chosen = chooseFromList(caption, choices);
        return chosen == 0 ? cancelled() : makeInteger(chosen);
    }
    const std::string shown = numberedChoices(choices);
    for (;;) {
        std::optional<std::string> answer = askConsole(caption, shown);
        if (!answer || isCancelWord(*answer)) return cancelled();
        if (const int chosen = chosenItem(*answer, choices)) return makeInteger(chosen);
    }
}

NodeRef askForFile(NodeRef inputs, bool saving) {
    const std::string initial = formatToText(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    std::string path;
    if (hasDisplay()) {
        const QString filter = qtText(localise("All Files")) + QStringLiteral(" (*)");
        const QString chosen =
            saving ? QFileDialog::getSaveFileName(dialogOwner(), qtText(localise("Save As")),
                                                  qtText(initial), filter)
                   : QFileDialog::getOpenFileName(dialogOwner(), qtText(localise("Open")),
                                                  qtText(initial), filter);
        path = fromUtf8(chosen.toStdString());
    } else {
        std::optional<std::string> answer =
            askConsole(localise(saving ? "Save As" : "Open"), initial);
        if (answer) path = std::move(*answer);
    }
    if (path.empty()) return kNil;
    return makeString(path);
}

NodeRef primDialogfileopen(NodeRef inputs) {
    return askForFile(inputs, false);
}

NodeRef primDialogfilesave(NodeRef inputs) {
    return askForFile(inputs, true);
}

// The wait cursor is one override of the application's cursor, on or off.
bool gWaiting = false;

NodeRef primSetcursorwait(NodeRef) {
    if (hasDisplay() && !gWaiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        gWaiting = true;
    }
    return gUnbound;
}

NodeRef primSetcursornowait(NodeRef) {
    if (gWaiting) {
        QApplication::restoreOverrideCursor();
        gWaiting = false;
    }
    return gUnbound;
}

} // namespace

void registerReadyMadeBoxPrimitives() {
    bindPrimitive("messagebox", primMessagebox);
    bindPrimitive("questionbox", primQuestionbox);
    bindPrimitive("yesnobox", primYesnobox);
    bindPrimitive("selectbox", primSelectbox);
    bindPrimitive("dialogfileopen", primDialogfileopen);
    bindPrimitive("dialogfilesave", primDialogfilesave);
    bindPrimitive("setcursorwait", primSetcursorwait);
    bindPrimitive("setcursornowait", primSetcursornowait);
}

} // namespace kestrel::devices
