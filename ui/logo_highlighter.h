// Colouring of Logo text in an editor: each line is split by scanLogoLine, the reader's
// own rules, and its pieces coloured by kind. Names are primitives (the English and the
// build's second names, and the built-in words `to` and `end`) or procedure names; the
// name after `to` is always a procedure name.
//
// Only the changed line is scanned again after a keystroke; the next one follows only
// when the open-bars state at the line's end changed. The matching bracket of the one at
// the caret is shown by showMatchingBracket as an extra selection of the editor.
#pragma once

#include "core/syntax_scan.h"

#include <QColor>
#include <QSyntaxHighlighter>

#include <string>
#include <unordered_set>
#include <vector>

class QPlainTextEdit;

namespace kestrel {

class LogoHighlighter final : public QSyntaxHighlighter {
  public:
    enum Colour { Primitive, Procedure, Quoted, Variable, Number, Comment, Bracket, kColourCount };

    explicit LogoHighlighter(QTextDocument* document);

    static QColor colourOf(Colour colour);
    // Marks the bracket at (or just before) the caret and its partner.
    static void showMatchingBracket(QPlainTextEdit* editor);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    bool isPrimitive(std::string_view name) const;
    bool isTitleWord(std::string_view name) const;

    std::unordered_set<std::string> primitives_;
    std::vector<SyntaxSpan> spans_;
    std::string line_;
    mutable std::string folded_;
    std::string toWord_;
    std::string macroWord_;
    std::string toAlias_;
    QTextCharFormat formats_[kColourCount];
};

} // namespace kestrel
