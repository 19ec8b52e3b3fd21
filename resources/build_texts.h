// The text table of one program. Every user-visible text of the interpreter is
// looked up by its English text (the key); a program links exactly one table,
// which defines buildTexts().
//
// Invariants of a table:
// - Keys are unique and are the exact English texts, % directives included.
//   A primitive's or built-in word's key is its English name, and its localised
//   text is the alias under which it is also installed.
// - Localised texts are UTF-8; the core converts them to the program's code
//   page once at start-up, keeping every % directive in its order.
// - A pseudo-localised table has no pairs: each text is "pseudo." followed by
//   the English key, computed by the core.
#pragma once

#include "core/codepage.h"

#include <cstddef>

namespace kestrel {

struct TextPair {
    const char* english;
    const char* localised; // UTF-8
};

struct BuildTexts {
    int locale; // the number logoversion reports
    CodePage codePage;
    bool pseudo;
    const TextPair* pairs;
    std::size_t count;
};

const BuildTexts& buildTexts();

} // namespace kestrel
