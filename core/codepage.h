// The interpreter's character model: one byte per character, in the build's
// single-byte code page (Windows-1252 for the pseudo-localised program,
// Windows-1251 for the Russian one). Everything that counts, indexes,
// case-maps or compares text inside the interpreter works on these bytes;
// the outside world (widgets, terminal, file names, source files) speaks
// UTF-8, and every such boundary converts with toUtf8 / fromUtf8.
//
// Invariants:
// - The page is chosen once at start-up, before any text is read. Until then
//   Western1252 is in force.
// - Bytes 0x00-0x7F are ASCII in both pages. Every byte 0x80-0xFF maps to one
//   Unicode character and back, so toUtf8 followed by fromUtf8 gives the same
//   bytes for any text. The five positions that Windows-1252 leaves undefined
//   (0x81, 0x8D, 0x8F, 0x90, 0x9D) and the one of Windows-1251 (0x98) stand
//   for the C1 control characters of the same number, as the Windows
//   converters treat them.
// - lowerChar and upperChar map a letter to its partner of the other case when
//   the page holds both, and leave every other byte unchanged.
// - compareIgnoringCase gives 0 exactly when the two texts are equal after
//   lowerChar. Interning lower-cases names and also folds ё into е, so two names
//   that differ only there are one name, while words still compare them apart.
//   Letters sort in the alphabetical order of the page's languages (accented
//   Latin letters right after their base letter; Cyrillic ё right after е);
//   all non-letters sort before all letters, in byte order.
//
// The per-character functions are table look-ups: no allocation, no locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

enum class CodePage { Western1252, Cyrillic1251 };

void setCodePage(CodePage page);
CodePage currentCodePage();

unsigned char lowerChar(unsigned char c);
unsigned char upperChar(unsigned char c);
// True when lower-casing leaves the character unchanged (so also for non-letters).
bool isLowerChar(unsigned char c);

// The lowerChar mapping as a table of 256 bytes, for loops that compare many texts; valid
// until the code page changes.
const unsigned char* lowerCaseTable();

// The folding of names for interning: lowerChar, and ё (either case) as е, so that a
// name written with ё is the name written with е.
const unsigned char* nameFoldingTable();

// Compares n characters of a and b, case ignored, in the order described above;
// returns -1, 0 or 1.
int compareIgnoringCase(const char* a, const char* b, std::size_t n);

std::string toUtf8(std::string_view codePageText);
// A character the page cannot hold, or a malformed UTF-8 sequence, becomes '?';
// *lost, when given, is then set to true (and left alone otherwise).
std::string fromUtf8(std::string_view utf8, bool* lost = nullptr);
// Text read as Logo source (typed lines, source files): as fromUtf8, and a NUL byte, which
// would end the line for the reader, becomes '?' as well.
std::string sourceFromUtf8(std::string_view utf8, bool* lost = nullptr);

} // namespace kestrel
