// Splitting one line of Logo text into the pieces an editor colours, by the reader's own
// rules (reader_chars.h), so that what is coloured as one word is read as one word.
//
// A line is scanned on its own; the only state carried from line to line is whether a
// "|" stretch is still open (a word may run on over a line end inside bars). Spans come
// in order, never overlap, and cover only what is coloured: blanks and operator
// characters are left out. Scanning allocates nothing beyond the caller's vector.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrel {

enum class SyntaxKind : std::uint8_t {
    Name,     // a word that names a procedure or primitive (or nothing yet)
    Quoted,   // "word
    Variable, // :name
    Number,
    Comment,
    Bracket, // [ ] { } ( )
};

struct SyntaxSpan {
    std::uint32_t start;
    std::uint32_t length;
    SyntaxKind kind;
};

// Appends the spans of the line to out (cleared first); answers whether a "|" stretch
// is still open at its end. inBars tells whether one was open at its start.
bool scanLogoLine(std::string_view line, bool inBars, std::vector<SyntaxSpan>& out);

// True when the text is a number as the reader takes it: digits with at most one point
// and an exponent "e" with an optional sign.
bool isLogoNumber(std::string_view text);

} // namespace kestrel
