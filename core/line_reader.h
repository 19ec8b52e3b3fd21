// The line reader: one logical line from a file or the console.
//
// A logical line runs on across physical lines while a bracket, parenthesis or brace is
// open, inside vertical bars, after a backslash before the newline, and after a `~` at
// the end of a physical line. Backslashes protect the next character; `;` starts a
// comment to the end of the line (kept in the text; the parser drops it).
#pragma once

#include "core/node.h"

#include <string>
#include <string_view>

namespace kestrel {

// Hands out characters one at a time; -1 at the end.
class CharSource {
  public:
    virtual ~CharSource() = default;
    virtual int readChar() = 0;
};

// Reads text held in memory (a loaded file, a test).
class TextSource final : public CharSource {
  public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    int readChar() override { return pos_ < text_.size() ? (unsigned char)text_[pos_++] : -1; }
    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

  private:
    std::string text_;
    std::size_t pos_ = 0;
};

struct LogicalLine {
    std::string text;
    std::uint16_t type = PlainString; // PlainString, EscapedString or BarString
    bool atEnd = false;               // the source ended before any character was read
};

// Reads one logical line. With raw set, brackets and comments are not followed.
LogicalLine readLogicalLine(CharSource& source, bool raw = false);
// The line as a string node of its type.
NodeRef readLine(CharSource& source, std::string_view prompt);

} // namespace kestrel
