/*
 * Offers the workspace's procedures in an editable combo box and turns the choice into one
 * commander line. The constructor fills the box from procedureNames() and keeps the same list for
 * the All button. Both choosing methods close the dialog first, then escape their names with
 * escapedWord(), wrap them in one bracketed list and pass it to runOn(), which puts the
 * primitive's name in front.
 */
#include "ui/select_procedure_dialog.h"

#include "core/node.h"
#include "core/printer.h"
#include "core/texts.h"
#include "prims/workspace.h"
#include "ui/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>

namespace kestrel {

// The reference held on contents keeps the list alive while its nodes are walked; the order of the
// names is the one workspaceContents() gives.
QStringList procedureNames() {
    QStringList names;
    const NodeRef contents = workspaceContents();
    addRef(contents);
    for (NodeRef n = first(contents); n != kNil; n = rest(n))
        names << qtText(formatToText(first(n)));
    dropRef(contents);
    return names;
}

// Works on code page bytes: those from 128 up pass unescaped, so my.proc becomes my\.proc while an
// accented letter stays as it is.
std::string escapedWord(const std::string& name) {
    std::string word;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128)
            word += '\\';
        word += c;
    }
    return word;
}

// The primitive pointer is kept, not copied, so its text must outlive the dialog.
CSelectProcedureWindow::CSelectProcedureWindow(QWidget* parent, const char* primitive,
                                               CommanderLineRunner run)
    : QDialog(parent), primitive_(primitive), run_(std::move(run)) {
    const bool editing = std::string_view(primitive) == "edit";
    setWindowTitle(qtText(editing ? localise("Edit Procedure") : localise("Erase Procedure")));
    auto* layout = new QVBoxLayout(this);
    names_ = new QComboBox(this);
    names_->setObjectName("procedures");
    names_->setEditable(true);
    names_->lineEdit()->setMaxLength(255);
    procedures_ = procedureNames();
    names_->addItems(procedures_);
    layout->addWidget(names_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(qtText(localise("&OK")), QDialogButtonBox::AcceptRole);
    QPushButton* all = buttons->addButton(qtText(localise("&All")), QDialogButtonBox::ActionRole);
    buttons->addButton(qtText(localise("&Cancel")), QDialogButtonBox::RejectRole);
    ok->setObjectName("ok");
    all->setObjectName("all");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { chooseTyped(); });
    connect(all, &QPushButton::clicked, this, [this] { chooseAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// An empty or blank name closes the dialog and runs nothing.
void CSelectProcedureWindow::chooseTyped() {
    const std::string name = codePageText(names_->currentText().trimmed());
    accept();
    // Appended piece by piece: GCC 12 wrongly warns that "[" + text may overlap.
    if (name.empty()) return;
    std::string list = "[";
    list += escapedWord(name);
    list += ']';
    runOn(list);
}

void CSelectProcedureWindow::chooseAll() {
    accept();
    if (procedures_.isEmpty()) return;
    std::string list = "[";
    for (const QString& name : procedures_) {
        // The list starts as "[", so its size exceeds 1 only once a name is in: a and b.c give [a
        // b\.c].
        if (list.size() > 1) list += ' ';
        list += escapedWord(codePageText(name));
    }
    runOn(list + "]");
}

void CSelectProcedureWindow::runOn(const std::string& list) {
    if (run_) run_(upperCasePrimitiveName(primitive_) + ' ' + list);
}

} // namespace kestrel
