// Word text: string nodes, the text blocks behind them, and words as numbers.
//
// A string node names its characters by (offset, block handle, length): `first` is the
// offset of the first character within the block, `rest` the block handle and `third`
// the length. Block handle 0 means static text; `first` then indexes the static-text
// table. Several string nodes may share one block (the reader's substrings share the
// line's block); each adds one to the block's share count and the block is freed when
// the count falls to 0. Characters are not NUL-terminated unless the node covers its
// block to the end.
//
// Protected characters (3 to 6, 11, 14 to 31) stand for delimiters that were escaped
// with a backslash or written inside bars; `FlagEscaped` tells a consumer that shows or
// compares text as written to map them back.
#pragma once

#include "core/node.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// ---- protected characters and delimiters ---------------------------------------------

void initProtectTable();
char protectChar(char c);
inline bool isProtected(unsigned char c) {
    return (c >= 3 && c <= 6) || c == 11 || (c >= 14 && c <= 31);
}
char unprotectChar(char c);
bool isDelimiter(char c);

// ---- text blocks ----------------------------------------------------------------------

// Text memory is bounded like node memory: no word is longer than a 32-bit count can
// say, and the blocks together hold no more than the text memory limit (0: no limit but
// the system's). A block that does not fit is not allocated, and the caller reports
// "Out of memory".
constexpr std::size_t kMaxTextLength = 0x7fffffff;
void setTextMemoryLimit(std::size_t bytes);
// True when a block of `length` characters fits within the bounds now.
bool textFits(std::size_t length);
// True when a text of that length, made outside text blocks (a printed line, a listing),
// stays within the bounds a word would have.
bool textLengthAllowed(std::size_t length);
// Part of the limit is held back until text memory runs out (see the node memory reserve):
// running out releases it, and the start of a top-level line holds it again once the text
// in use leaves room for it.
void releaseTextReserve();
void holdTextReserve();
bool textReserveReleased();

// Allocates a block of `length` characters plus NUL with share count 0; returns its
// handle and the address of its characters, or 0 when the block does not fit.
std::uint32_t allocateTextBlock(std::size_t length, char** chars);
// Shrinks a block that is being built so that it holds exactly `length` characters + NUL.
char* resizeTextBlock(std::uint32_t handle, std::size_t length);
void freeTextBlock(std::uint32_t handle);
void addTextShare(std::uint32_t handle);
void releaseTextShare(std::uint32_t handle);
char* textBlockChars(std::uint32_t handle);
// At exit: frees every block at once (no string node may be used afterwards).
void freeAllTextBlocks();

// ---- string nodes ---------------------------------------------------------------------

enum class CopyRule {
    Plain,
    Lower,
    Upper,
    Unprotect,
    UnprotectLower,
    PrefixQuote,
    PrefixColon,
};

namespace detail {
// The text-block table and the static texts, as the inline accessors read them; kept in
// step with the tables' storage by strings.cpp.
extern char* const* gTextBlocks;
extern const char* const* gStaticTexts;
constexpr std::size_t kTextBlockHeader = 4; // the share count before the characters
} // namespace detail

inline const char* stringChars(NodeRef s) {
    const Node& n = node(s);
    return n.rest ? detail::gTextBlocks[n.rest] + detail::kTextBlockHeader + n.first
                  : detail::gStaticTexts[n.first];
}
inline std::uint32_t stringLength(NodeRef s) {
    return node(s).third;
}
inline std::string_view stringView(NodeRef s) {
    return {stringChars(s), stringLength(s)};
}

// The interned empty word, once it exists (every empty string is that one node).
extern NodeRef gEmptyWord;

NodeRef makeString(const char* text, std::size_t length, std::uint16_t type,
                   CopyRule rule = CopyRule::Plain);
inline NodeRef makeString(std::string_view text, std::uint16_t type = PlainString) {
    return makeString(text.data(), text.size(), type);
}
// A string of the two texts one after the other, in one new block.
NodeRef makeJoinedString(std::string_view front, std::string_view back, std::uint16_t type);
NodeRef makeStaticString(const char* text);
NodeRef makeSubstring(const char* chars, std::uint32_t block, std::uint32_t length,
                      std::uint16_t type);
// A substring of an existing string node, sharing its storage.
NodeRef substringOf(NodeRef s, std::uint32_t offset, std::uint32_t length);

// ---- words and numbers ----------------------------------------------------------------

// The word form of a value: a string node, or Unbound for lists, arrays and Unbound.
NodeRef toWord(NodeRef n);
// Frees the word form that toWord gave for `value` when it is a node made for the purpose;
// a string is its own word form and stays as its owner left it.
inline void releaseWordForm(NodeRef form, NodeRef value) {
    if (form != value) freeIfUnreferenced(form);
}
// 0: not a number; 1: integer form; more: has fraction or exponent digits.
int numberSyntax(NodeRef n);
int numberSyntaxOf(const char* text, std::size_t length);
// A number node, or Unbound when the word is not a number.
NodeRef toNumber(NodeRef n);

// Formats numbers as Logo text: "%ld" and "%0.15g".
std::string formatInteger(std::int32_t v);
std::string formatFloat(double v);

// The text of a word as the user wrote it (protected characters mapped back).
std::string wordText(NodeRef word);

} // namespace kestrel
