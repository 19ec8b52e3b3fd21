/*
 * Colours Logo source line by line and marks the bracket pair at the caret. The constructor
 * gathers the folded names of the primitives and their localised aliases; highlightBlock() then
 * has each line scanned into spans and picks a format for each, looking names up in that set. The
 * block state carries open bars from one line to the next. showMatchingBracket() works apart from
 * this, on the document's characters and the editor's extra selections.
 */
#include "ui/logo_highlighter.h"

#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/texts.h"
#include "ui/qt_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace kestrel {

namespace {

std::string folded(std::string_view name) {
    std::string out(name);
    const unsigned char* fold = nameFoldingTable();
    for (char& c : out)
        c = char(fold[static_cast<unsigned char>(c)]);
    return out;
}

bool isOpening(QChar c) {
    return c == '[' || c == '(' || c == '{';
}
bool isClosing(QChar c) {
    return c == ']' || c == ')' || c == '}';
}
QChar partnerOf(QChar c) {
    switch (c.unicode()) {
    case '[': return ']';
    case ']': return '[';
    case '(': return ')';
    case ')': return '(';
    case '{': return '}';
    default: return '{';
    }
}

// The position of the partner of the bracket at at, walking the document in the
// bracket's direction and counting nesting of the same kind; -1 when it has none.
int partnerPosition(const QTextDocument& document, int at) {
    const QChar bracket = document.characterAt(at);
    const QChar partner = partnerOf(bracket);
    const int step = isOpening(bracket) ? 1 : -1;
    const int end = document.characterCount();
    // The walk starts on the bracket itself, so depth is 1 after the first step. In "[a [b] c]" it
    // goes 1, 2, 1, 0 and the partner of position 0 is 8. Other kinds of bracket are passed over:
    // in "[(]" the square ones still match.
    int depth = 0;
    for (int i = at; i >= 0 && i < end; i += step) {
        const QChar c = document.characterAt(i);
        if (c == bracket)
            ++depth;
        else if (c == partner && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

LogoHighlighter::LogoHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    for (const PrimitiveEntry& entry : primitiveTable()) {
        primitives_.insert(folded(entry.name));
        if (const std::string* alias = localisedAlias(entry.name))
            primitives_.insert(folded(*alias));
    }
    // These words are added by hand so that they are coloured as primitives as well.
    for (const char* word : {"to", "end", ".macro"}) {
        primitives_.insert(folded(word));
        if (const std::string* alias = localisedAlias(word)) primitives_.insert(folded(*alias));
    }
    toWord_ = "to";
    macroWord_ = ".macro";
    if (const std::string* alias = localisedAlias("to")) toAlias_ = folded(*alias);
    for (int i = 0; i < kColourCount; ++i)
        formats_[i].setForeground(colourOf(Colour(i)));
    formats_[Primitive].setFontWeight(QFont::Bold);
    formats_[Comment].setFontItalic(true);
}

QColor LogoHighlighter::colourOf(Colour colour) {
    switch (colour) {
    case Primitive: return QColor(0, 0, 160);
    case Procedure: return QColor(160, 0, 160);
    case Quoted: return QColor(0, 128, 0);
    case Variable: return QColor(176, 96, 0);
    case Number: return QColor(200, 0, 0);
    case Comment: return QColor(110, 110, 110);
    case Bracket: return QColor(0, 128, 160);
    default: return Qt::black;
    }
}

bool LogoHighlighter::isPrimitive(std::string_view name) const {
    // Folds as folded() does, but in a member string whose buffer is used again for the next name.
    folded_.assign(name);
    const unsigned char* fold = nameFoldingTable();
    for (char& c : folded_)
        c = char(fold[static_cast<unsigned char>(c)]);
    return primitives_.count(folded_) != 0;
}

void LogoHighlighter::highlightBlock(const QString& text) {
    // One character of the code page stands for each character of the line, so the
    // spans' offsets are the line's own.
    line_ = codePageText(text);
    // Should the converted text differ in length, it is cut or padded to that of the line, so that
    // no span can reach beyond it.
    if (line_.size() != std::size_t(text.size())) line_.resize(std::size_t(text.size()), '?');
    // State 1 means that the line before ended with bars still open; the first line has -1 and
    // starts with them closed. When the state set here changes, Qt highlights the next line again,
    // so an opened bar recolours the lines below as far as needed.
    const bool barsOpen = scanLogoLine(line_, previousBlockState() == 1, spans_);
    setCurrentBlockState(barsOpen ? 1 : 0);
    bool afterTo = false;
    for (const SyntaxSpan& span : spans_) {
        Colour colour = Bracket;
        bool isTo = false;
        switch (span.kind) {
        case SyntaxKind::Name: {
            const std::string_view name(line_.data() + span.start, span.length);
            // Only the first span of a line can be the title word, and afterTo lasts for just one
            // span. In "to print :x" the name print is therefore coloured as a procedure, although
            // it would be a primitive elsewhere.
            isTo = &span == &spans_.front() && isTitleWord(name);
            colour = !afterTo && isPrimitive(name) ? Primitive : Procedure;
            break;
        }
        case SyntaxKind::Quoted: colour = Quoted; break;
        case SyntaxKind::Variable: colour = Variable; break;
        case SyntaxKind::Number: colour = Number; break;
        case SyntaxKind::Comment: colour = Comment; break;
        case SyntaxKind::Bracket: colour = Bracket; break;
        }
        setFormat(int(span.start), int(span.length), formats_[colour]);
        afterTo = isTo;
    }
}

bool LogoHighlighter::isTitleWord(std::string_view name) const {
    const std::string word = folded(name);
    // An empty toAlias_ means that "to" has no localised name, and it must not match anything.
    return word == toWord_ || word == macroWord_ || (!toAlias_.empty() && word == toAlias_);
}

void LogoHighlighter::showMatchingBracket(QPlainTextEdit* editor) {
    QList<QTextEdit::ExtraSelection> marks;
    const QTextDocument& document = *editor->document();
    const auto isBracketAt = [&](int i) {
        const QChar c = document.characterAt(i);
        return i >= 0 && (isOpening(c) || isClosing(c));
    };
    // The bracket after the caret is preferred, then the one before it: between ")" and "(" the
    // "(" is marked.
    int at = editor->textCursor().position();
    if (!isBracketAt(at)) --at;
    if (isBracketAt(at)) {
        const int partner = partnerPosition(document, at);
        for (int position : {at, partner}) {
            if (position < 0) continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(editor->document());
            mark.cursor.setPosition(position);
            mark.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            // A bracket without a partner is marked alone, in red instead of blue.
            mark.format.setBackground(partner < 0 ? QColor(255, 200, 200) : QColor(200, 230, 255));
            marks.append(mark);
        }
    }
    // This replaces the former marks, so it must run with an empty list too, or old marks would
    // stay when the caret leaves a bracket.
    editor->setExtraSelections(marks);
}

} // namespace kestrel
