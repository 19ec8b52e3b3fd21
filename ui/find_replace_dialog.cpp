/*
 * Builds the find and replace dialog and runs its searches on the editor's document, reached
 * through text_. The widgets hold the search state: setSearch() and open() fill them, and a search
 * reads them afresh through search_ and flags(), so a changed option counts from the next step.
 * findNext() and replaceCurrent() both go through find(), which moves the editor's selection;
 * selectionIsMatch() then decides from that selection whether the next Replace may change it.
 * replaceAll() runs its own loop over the whole document instead.
 */
#include "ui/find_replace_dialog.h"

#include "core/printer.h"
#include "core/texts.h"
#include "ui/qt_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kestrel {

FindReplaceDialog::FindReplaceDialog(QPlainTextEdit* text, QWidget* parent)
    : QDialog(parent), text_(text), search_(new QLineEdit(this)), replacement_(new QLineEdit(this)),
      replacementRow_(new QWidget(this)),
      matchCase_(new QCheckBox(qtText(localise("Match &case")), this)),
      wholeWord_(new QCheckBox(qtText(localise("Match &whole word only")), this)),
      replace_(new QPushButton(qtText(localise("&Replace")), this)),
      replaceAll_(new QPushButton(qtText(localise("Replace &All")), this)) {
    setObjectName("findReplace");
    search_->setObjectName("findWhat");
    replacement_->setObjectName("replaceWith");
    matchCase_->setObjectName("matchCase");
    wholeWord_->setObjectName("wholeWord");
    replace_->setObjectName("replace");
    replaceAll_->setObjectName("replaceAll");

    auto* fields = new QFormLayout;
    fields->addRow(qtText(localise("Fi&nd what:")), search_);
    // The label and the field share one row widget so that open() can show or hide both with a
    // single call.
    auto* replacementLayout = new QHBoxLayout(replacementRow_);
    replacementLayout->setContentsMargins(0, 0, 0, 0);
    replacementLayout->addWidget(new QLabel(qtText(localise("Re&place with:")), replacementRow_));
    replacementLayout->addWidget(replacement_);

    auto* findNextButton = new QPushButton(qtText(localise("&Find Next")), this);
    findNextButton->setObjectName("findNext");
    // Enter in a text field presses this button in Replace mode too, so that it searches and
    // changes nothing.
    findNextButton->setDefault(true);
    auto* closeButton = new QPushButton(qtText(localise("Cancel")), this);
    closeButton->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(findNextButton);
    buttons->addWidget(replace_);
    buttons->addWidget(replaceAll_);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(replacementRow_);
    layout->addWidget(matchCase_);
    layout->addWidget(wholeWord_);
    layout->addLayout(buttons);

    connect(findNextButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(replace_, &QPushButton::clicked, this, [this] { replaceCurrent(); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { replaceAll(); });
    // The dialog is hidden, not destroyed, because findNext() still reads search_ after it has
    // been closed.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
}

void FindReplaceDialog::open(Mode mode) {
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(qtText(localise(replacing ? "Replace" : "Find")));
    replacementRow_->setVisible(replacing);
    replace_->setVisible(replacing);
    replaceAll_->setVisible(replacing);
    const QTextCursor cursor = text_->textCursor();
    // Caret and anchor must lie in one block, since selectedText() gives a line break as U+2029
    // and a search matches within a block. Otherwise the former search text stays.
    if (cursor.hasSelection() && cursor.block() == text_->document()->findBlock(cursor.anchor()))
        search_->setText(cursor.selectedText());
    // This comes after the replace widgets are shown or hidden, so that the size suits the mode.
    adjustSize();
    show();
    raise();
    activateWindow();
    search_->setFocus();
    search_->selectAll();
}

void FindReplaceDialog::setSearch(const QString& what, bool matchCase, bool wholeWord) {
    search_->setText(what);
    matchCase_->setChecked(matchCase);
    wholeWord_->setChecked(wholeWord);
}

void FindReplaceDialog::setReplacement(const QString& with) {
    replacement_->setText(with);
}

QTextDocument::FindFlags FindReplaceDialog::flags() const {
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord_->isChecked()) flags |= QTextDocument::FindWholeWords;
    return flags;
}

// The search run at the selection's start finds the selection itself when it matches.
bool FindReplaceDialog::selectionIsMatch() const {
    const QTextCursor selection = text_->textCursor();
    if (!selection.hasSelection()) return false;
    // The options of the search apply here too: "Cat" selected by hand counts as a match for "cat"
    // only while case is ignored.
    const QTextCursor found =
        text_->document()->find(search_->text(), selection.selectionStart(), flags());
    // Both ends are compared, as the match found may start further on or have another length. When
    // nothing is found the cursor is null and its ends are equal, which those of a selection never
    // are.
    return found.selectionStart() == selection.selectionStart() &&
           found.selectionEnd() == selection.selectionEnd();
}

bool FindReplaceDialog::find(bool reportMissing) {
    const QString what = search_->text();
    if (what.isEmpty()) return false;
    QTextDocument* document = text_->document();
    // With a selection the search begins behind it, so the match just found is not found again at
    // once. The second pass, from position 0, may come back to that same match when it is the only
    // one; this counts as found.
    QTextCursor found = document->find(what, text_->textCursor(), flags());
    if (found.isNull()) found = document->find(what, 0, flags()); // on from the start
    if (found.isNull()) {
        if (reportMissing) reportNotFound();
        return false;
    }
    text_->setTextCursor(found);
    return true;
}

void FindReplaceDialog::reportNotFound() {
    QMessageBox::information(
        isVisible() ? static_cast<QWidget*>(this) : text_, windowTitle(),
        qtText(formatText(localise("Cannot find \"%t\""), {}, {codePageText(search_->text())})));
}

bool FindReplaceDialog::findNext() {
    if (search_->text().isEmpty()) {
        open(Mode::Find);
        return false;
    }
    return find(true);
}

bool FindReplaceDialog::replaceCurrent() {
    if (search_->text().isEmpty()) return false;
    // insertText() leaves the caret behind the new text, so find() looks first at what follows it.
    // The result tells whether a further match was found, not whether anything was replaced.
    if (selectionIsMatch()) text_->textCursor().insertText(replacement_->text());
    return find(true);
}

int FindReplaceDialog::replaceAll() {
    const QString what = search_->text();
    if (what.isEmpty()) return 0;
    QTextDocument* document = text_->document();
    // This cursor inserts nothing itself: its edit block joins the changes made through found into
    // one undo step.
    QTextCursor edit(document);
    edit.beginEditBlock();
    int count = 0;
    // After an insertion found stands behind the new text, so the loop ends even when the
    // replacement contains the search text: "a" to "aa" turns "aba" into "aaba", then "aabaa",
    // with a count of 2.
    for (QTextCursor found = document->find(what, 0, flags()); !found.isNull();
         found = document->find(what, found, flags())) {
        found.insertText(replacement_->text());
        ++count;
    }
    edit.endEditBlock();
    if (count == 0) reportNotFound();
    return count;
}

} // namespace kestrel
