// Find and replace in an editor's text: a small modeless dialog over QTextDocument::find.
//
// A search starts at the caret and goes on from the start of the text when it reaches
// the end, so that every match is found once per round; the match is selected. Replace
// changes the selection when it is a match of the search and then finds the next one;
// Replace All changes every match in one step of undo. Next (F3) repeats the last search
// without the dialog. The search text, the replacement and the two options (match case,
// whole word) are kept between openings.
#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrel {

class FindReplaceDialog final : public QDialog {
  public:
    enum class Mode { Find, Replace };

    FindReplaceDialog(QPlainTextEdit* text, QWidget* parent);

    // Shows the dialog in the mode, with the selection (when it is on one line) as the
    // text to find.
    void open(Mode mode);
    // The last search again; false (after saying so) when there is no match. With no
    // search yet, opens the Find dialog.
    bool findNext();
    bool replaceCurrent();
    int replaceAll();

    void setSearch(const QString& what, bool matchCase, bool wholeWord);
    void setReplacement(const QString& with);
    QLineEdit* searchLine() const { return search_; }
    QLineEdit* replacementLine() const { return replacement_; }

  private:
    QTextDocument::FindFlags flags() const;
    bool selectionIsMatch() const;
    bool find(bool reportMissing);
    void reportNotFound();

    QPlainTextEdit* text_;
    QLineEdit* search_;
    QLineEdit* replacement_;
    QWidget* replacementRow_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

} // namespace kestrel
