/*
 * Cuts one line of Logo text into coloured spans in a single pass from left to right. The scan
 * loop deals with blanks, comments and brackets itself and hands anything else to a word pass,
 * which first finds where the word ends and then splits that stretch into quoted words, variables,
 * numbers, names and parentheses. The position only moves forward, so spans come out in order. The
 * bar flag at the end of the pass is the return value, ready to be fed in with the next line.
 */
#include "core/syntax_scan.h"

#include "core/reader_chars.h"

namespace kestrel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

class LineScanner {
  public:
    LineScanner(std::string_view line, bool inBars, std::vector<SyntaxSpan>& out)
        : line_(line), inBars_(inBars), out_(out) {}

    bool scan() {
        while (pos_ < line_.size()) {
            const char c = line_[pos_];
            // Inside open bars a blank, a semicolon or a bracket is plain text, so each of these
            // tests needs the flag; a line that starts inside bars goes straight to scanWord.
            if (!inBars_ && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                ++pos_;
            } else if (!inBars_ && c == ';') {
                add(pos_, line_.size() - pos_, SyntaxKind::Comment);
                break;
            } else if (!inBars_ && isBracket(c)) {
                add(pos_++, 1, SyntaxKind::Bracket);
            } else {
                scanWord();
            }
        }
        return inBars_;
    }

  private:
    // 1. Find the word's end as the reader does: bars and backslashes hide delimiters.
    // 2. Split it as running splits it: parentheses and, outside quoted words, operators.
    void scanWord() {
        const std::size_t start = pos_;
        while (pos_ < line_.size()) {
            const char c = line_[pos_];
            if (c == '|') {
                inBars_ = !inBars_;
            } else if (inBars_) {
                // literal
            } else if (c == '\\') {
                // The hidden character is skipped only when there is one: a backslash that ends
                // the line must not carry pos_ past its end.
                if (pos_ + 1 < line_.size()) ++pos_;
            } else if (endsWord(c) || c == ';' || c == '\r') {
                break;
            }
            ++pos_;
        }
        splitWord(start, pos_);
    }

    void splitWord(std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i < to) {
            const char c = line_[i];
            if (c == '(' || c == ')') {
                add(i++, 1, SyntaxKind::Bracket);
            } else if (c == '"') {
                const std::size_t end = tokenEnd(i + 1, to, endsQuoted);
                add(i, end - i, SyntaxKind::Quoted);
                i = end;
            } else if (c == ':') {
                const std::size_t end = tokenEnd(i + 1, to, endsColon);
                add(i, end - i, SyntaxKind::Variable);
                i = end;
            } else if (isOperatorChar(c)) {
                ++i;
            } else {
                i = plainToken(i, to);
            }
        }
    }

    // Answers the index just after the token. A backslash that ends the range moves i one beyond
    // `to`, hence the clamp on return.
    template <typename Ends> std::size_t tokenEnd(std::size_t i, std::size_t to, Ends ends) {
        bool bars = false;
        while (i < to) {
            const char c = line_[i];
            if (c == '|')
                bars = !bars;
            else if (!bars && c == '\\')
                ++i;
            else if (!bars && ends(c))
                break;
            ++i;
        }
        return i < to ? i : to;
    }

    // A name or a number: up to a parenthesis or an operator, except the sign of an
    // exponent.
    std::size_t plainToken(std::size_t i, std::size_t to) {
        const std::size_t start = i;
        bool bars = false;
        while (i < to) {
            const char c = line_[i];
            if (c == '|') {
                bars = !bars;
            } else if (!bars && c == '\\') {
                ++i;
            } else if (!bars && (c == '(' || c == ')')) {
                break;
            } else if (!bars && isOperatorChar(c)) {
                // With "1e+5" the sign is at index 2, an "e" precedes it and "1" is a number, so
                // the token runs on. With "size+1" the text before the "e" is "siz", so the name
                // ends at the sign. Testing i > start first keeps line_[i - 1] inside the token.
                const bool exponentSign = (c == '+' || c == '-') && i > start &&
                                          (line_[i - 1] == 'e' || line_[i - 1] == 'E') &&
                                          isLogoNumber(line_.substr(start, i - start - 1));
                if (!exponentSign) break;
            }
            ++i;
        }
        if (i > to) i = to;
        const std::string_view token = line_.substr(start, i - start);
        add(start, i - start, isLogoNumber(token) ? SyntaxKind::Number : SyntaxKind::Name);
        return i;
    }

    void add(std::size_t start, std::size_t length, SyntaxKind kind) {
        if (length == 0) return;
        out_.push_back({std::uint32_t(start), std::uint32_t(length), kind});
    }

    std::string_view line_;
    bool inBars_;
    std::vector<SyntaxSpan>& out_;
    std::size_t pos_ = 0;
};

} // namespace

// One flag serves both sides of the point, so "5." and ".5" pass while "." fails. An exponent
// needs a digit of its own ("1e" fails), a leading sign is not accepted, and text left over, as in
// "12ab", fails the last test.
bool isLogoNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool digits = false;
    while (i < n && isDigit(text[i]))
        ++i, digits = true;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, digits = true;
    }
    if (!digits) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponent = false;
        while (i < n && isDigit(text[i]))
            ++i, exponent = true;
        if (!exponent) return false;
    }
    return i == n;
}

bool scanLogoLine(std::string_view line, bool inBars, std::vector<SyntaxSpan>& out) {
    out.clear();
    return LineScanner(line, inBars, out).scan();
}

} // namespace kestrel
