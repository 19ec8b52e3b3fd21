// Characters, case and number formatting: `ascii`, `rawascii`, `backslashedp`, `char`,
// `lowercase`, `uppercase`, `form`. A character is one byte of the build's code page;
// a protected character (a delimiter typed with a backslash or inside bars) counts as
// the delimiter it stands for only in text marked FlagEscaped.
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/data_support.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace kestrel {

namespace {

// The one character of a one-character word input, or nothing when a throw began.
struct OneCharacter {
    unsigned char code;
    bool escaped;
};

std::optional<OneCharacter> readOneCharacter(NodeRef value) {
    HeldNode accepted(readCharacterWord(value));
    if (throwingNow()) return std::nullopt;
    WordForm word(accepted.get());
    return OneCharacter{(unsigned char)word.text()[0], word.escaped()};
}

NodeRef primAscii(NodeRef inputs) {
    std::optional<OneCharacter> c = readOneCharacter(inputAt(inputs, 0));
    if (!c) return gUnbound;
    unsigned char code = c->escaped ? (unsigned char)unprotectChar(char(c->code)) : c->code;
    return makeInteger(code);
}

NodeRef primRawascii(NodeRef inputs) {
    std::optional<OneCharacter> c = readOneCharacter(inputAt(inputs, 0));
    if (!c) return gUnbound;
    return makeInteger(c->code);
}

NodeRef primBackslashedp(NodeRef inputs) {
    std::optional<OneCharacter> c = readOneCharacter(inputAt(inputs, 0));
    if (!c) return gUnbound;
    return truthWord(c->escaped && isProtected(c->code));
}

// A code that is itself a protection code stands for itself, so it must not be marked as
// protected text.
// Only the low 8 bits of the code name the character, so `char 321` is A.
NodeRef charWord(std::int32_t code) {
    const char c = char(code & 0xFF);
    return makeString(&c, 1, isProtected((unsigned char)c) ? PlainString : EscapedString);
}

NodeRef primChar(NodeRef inputs) {
    std::optional<std::int32_t> code = readNonNegativeInteger(inputAt(inputs, 0));
    if (!code) return gUnbound;
    return charWord(*code);
}

// ascii of a one-character word and char of a code, without an input list.
bool asciiOfCharacter(NodeRef v, NodeRef& result) {
    const NodeRef text = stringWordOf(v);
    if (!text || stringLength(text) != 1) return false;
    const char c = stringChars(text)[0];
    result = makeInteger((unsigned char)((nodeType(text) & FlagEscaped) ? unprotectChar(c) : c));
    return true;
}

bool charOfCode(NodeRef v, NodeRef& result) {
    if (nodeType(v) != Integer || integerValue(v) < 0) return false;
    result = charWord(integerValue(v));
    return true;
}

template <CopyRule rule> NodeRef primMapCase(NodeRef inputs) {
    HeldNode accepted(readWord(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    WordForm word(accepted.get());
    return makeString(word.text().data(), word.length(), nodeType(word.node()), rule);
}

// Widths above 99 are cut to 99; precisions are cut to the same bound so that the text
// stays small (no double has more meaningful digits). The longest text is then a sign,
// the 309 integer digits of the largest double, the point and 99 fraction digits.
constexpr std::int32_t kFormLimit = 99;
constexpr std::size_t kFormTextSize = 1 + 309 + 1 + kFormLimit + 1;

NodeRef primForm(NodeRef inputs) {
    HeldNode number(readNumber(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    std::optional<std::int32_t> width = readInteger(inputAt(inputs, 1));
    if (!width) return gUnbound;
    if (*width < 0) {
        // Refused outright: a replacement from the error action is not used.
        freeIfUnreferenced(raiseError(ErrorKind::BadInputRecoverable, inputAt(inputs, 1)));
        return gUnbound;
    }
    std::optional<std::int32_t> precision = readInteger(inputAt(inputs, 2));
    if (!precision) return gUnbound;
    int w = *width > kFormLimit ? kFormLimit : *width;
    int p = *precision < 0 ? 6 : (*precision > kFormLimit ? kFormLimit : *precision);
    char text[kFormTextSize];
    int length = std::snprintf(text, sizeof text, "%*.*f", w, p, numberValue(number.get()));
    std::size_t kept = length < 0 ? 0 : std::min(std::size_t(length), sizeof text - 1);
    return makeString(text, kept, PlainString);
}

} // namespace

void registerCharacterPrimitives() {
    bindPrimitive("ascii", primAscii);
    bindSingleShortcut("ascii", asciiOfCharacter);
    bindPrimitive("rawascii", primRawascii);
    bindPrimitive("backslashedp", primBackslashedp);
    bindPrimitive("backslashed?", primBackslashedp);
    bindPrimitive("char", primChar);
    bindSingleShortcut("char", charOfCode);
    bindPrimitive("lowercase", primMapCase<CopyRule::Lower>);
    bindPrimitive("uppercase", primMapCase<CopyRule::Upper>);
    bindPrimitive("form", primForm);
}

} // namespace kestrel
