#include "core/strings.h"

#include "core/codepage.h"
#include "core/errors.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kestrel {

char* const* detail::gTextBlocks = nullptr;
const char* const* detail::gStaticTexts = nullptr;

NodeRef gEmptyWord = kNil;

namespace {

// The delimiter text; a delimiter at position k is protected as the code k + 3, the last
// occurrence winning. The five '?' and three '+' keep the codes of '?' at 11 and '+' at 14.
constexpr char kDelimiters[] = " \t\n(?????+++~)[]-*/=<>\"\\:;|{}";
constexpr int kDelimiterCount = sizeof(kDelimiters) - 1;

char protectTable[128];

struct BlockHeader {
    std::uint32_t shares;
};

static_assert(sizeof(BlockHeader) == detail::kTextBlockHeader);

std::vector<char*> blocks{nullptr};
std::vector<std::uint32_t> freeBlockHandles;

// Short words are made and dropped all the time: blocks of up to kSmallBlock bytes are
// allocated at that size and, when freed, kept with their handles for the next short
// word instead of going back to the system (not in address-sanitizer builds, which
// should see every use after free).
constexpr std::size_t kSmallBlock = 32; // header, characters and NUL
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kKeptSmallBlocks = 0;
#else
constexpr std::size_t kKeptSmallBlocks = 4096;
#endif
std::vector<bool> smallBlock{false};    // by handle
std::vector<std::size_t> blockSizes{0}; // by handle: the bytes counted for the block

// Bytes held by text blocks, and the most they may hold (0: no cap but the system's).
std::size_t textBytesInUse = 0;
std::size_t textByteLimit = 0;

std::size_t blockBytes(std::size_t length) {
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    return size <= kSmallBlock ? kSmallBlock : size;
}
std::vector<std::uint32_t> keptSmallBlocks;
std::vector<const char*> staticTexts;

void noteTableStorage() {
    detail::gTextBlocks = blocks.data();
    detail::gStaticTexts = staticTexts.data();
}

BlockHeader* header(std::uint32_t handle) {
    return reinterpret_cast<BlockHeader*>(blocks[handle]);
}

void copyWithRule(char* out, const char* in, std::size_t length, CopyRule rule) {
    switch (rule) {
    case CopyRule::Plain: std::memcpy(out, in, length); break;
    case CopyRule::Lower:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = char(lowerChar((unsigned char)in[i]));
        break;
    case CopyRule::Upper:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = char(upperChar((unsigned char)in[i]));
        break;
    case CopyRule::Unprotect:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = unprotectChar(in[i]);
        break;
    case CopyRule::UnprotectLower:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = char(lowerChar((unsigned char)unprotectChar(in[i])));
        break;
    case CopyRule::PrefixQuote:
        out[0] = '"';
        std::memcpy(out + 1, in, length - 1);
        break;
    case CopyRule::PrefixColon:
        out[0] = ':';
        std::memcpy(out + 1, in, length - 1);
        break;
    }
}

} // namespace

void initProtectTable() {
    for (int c = 0; c < 128; ++c)
        protectTable[c] = char(c);
    for (int k = 0; k < kDelimiterCount; ++k)
        protectTable[(unsigned char)kDelimiters[k]] = char(k + 3);
}

char protectChar(char c) {
    unsigned char u = (unsigned char)c;
    return u >= 128 ? c : protectTable[u];
}

char unprotectChar(char c) {
    unsigned char u = (unsigned char)c;
    return isProtected(u) ? kDelimiters[u - 3] : c;
}

bool isDelimiter(char c) {
    if (c == 0) return true;
    for (int k = 0; k < kDelimiterCount; ++k)
        if (kDelimiters[k] == c) return true;
    return false;
}

bool textFits(std::size_t length) {
    if (length > kMaxTextLength) return false;
    return !textByteLimit || textBytesInUse + blockBytes(length) <= textByteLimit;
}

void setTextMemoryLimit(std::size_t bytes) {
    textByteLimit = bytes;
}

std::uint32_t allocateTextBlock(std::size_t length, char** chars) {
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    const bool small = size <= kSmallBlock;
    std::uint32_t handle;
    char* memory;
    if (!textFits(length)) {
        *chars = nullptr;
        return 0;
    }
    textBytesInUse += blockBytes(length);
    if (small && !keptSmallBlocks.empty()) {
        handle = keptSmallBlocks.back();
        keptSmallBlocks.pop_back();
        memory = blocks[handle];
    } else {
        memory = static_cast<char*>(std::malloc(small ? kSmallBlock : size));
        if (!memory) {
            textBytesInUse -= blockBytes(length);
            *chars = nullptr;
            return 0;
        }
        if (!freeBlockHandles.empty()) {
            handle = freeBlockHandles.back();
            freeBlockHandles.pop_back();
            blocks[handle] = memory;
            smallBlock[handle] = small;
        } else {
            blocks.push_back(memory);
            smallBlock.push_back(small);
            blockSizes.push_back(0);
            noteTableStorage();
            handle = std::uint32_t(blocks.size() - 1);
        }
    }
    blockSizes[handle] = blockBytes(length);
    reinterpret_cast<BlockHeader*>(memory)->shares = 0;
    *chars = memory + sizeof(BlockHeader);
    (*chars)[length] = 0;
    return handle;
}

char* resizeTextBlock(std::uint32_t handle, std::size_t length) {
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    if (smallBlock[handle] && size <= kSmallBlock) return blocks[handle] + sizeof(BlockHeader);
    char* memory = static_cast<char*>(std::realloc(blocks[handle], size));
    if (!memory) return blocks[handle] + sizeof(BlockHeader);
    blocks[handle] = memory;
    smallBlock[handle] = false;
    textBytesInUse = textBytesInUse - blockSizes[handle] + size;
    blockSizes[handle] = size;
    return memory + sizeof(BlockHeader);
}

void freeTextBlock(std::uint32_t handle) {
    textBytesInUse -= blockSizes[handle];
    blockSizes[handle] = 0;
    if (smallBlock[handle] && keptSmallBlocks.size() < kKeptSmallBlocks) {
        keptSmallBlocks.push_back(handle); // its memory stays in blocks[handle]
        return;
    }
    std::free(blocks[handle]);
    blocks[handle] = nullptr;
    freeBlockHandles.push_back(handle);
}

void addTextShare(std::uint32_t handle) {
    if (handle) ++header(handle)->shares;
}

void releaseTextShare(std::uint32_t handle) {
    if (handle && --header(handle)->shares == 0) freeTextBlock(handle);
}

void freeAllTextBlocks() {
    for (char*& block : blocks) {
        std::free(block);
        block = nullptr;
    }
    blocks.assign(1, nullptr);
    smallBlock.assign(1, false);
    blockSizes.assign(1, 0);
    textBytesInUse = 0;
    keptSmallBlocks.clear();
    freeBlockHandles.clear();
    staticTexts.clear();
    noteTableStorage();
}

char* textBlockChars(std::uint32_t handle) {
    return blocks[handle] + sizeof(BlockHeader);
}

NodeRef makeString(const char* text, std::size_t length, std::uint16_t type, CopyRule rule) {
    if (length == 0 && gEmptyWord) return gEmptyWord;
    char* chars;
    std::uint32_t handle = allocateTextBlock(length, &chars);
    if (!handle) {
        raiseError(ErrorKind::OutOfMemory, kNil);
        return gUnbound;
    }
    copyWithRule(chars, text, length, rule);
    header(handle)->shares = 1;
    NodeRef n = newNode(type);
    node(n).first = 0;
    node(n).rest = handle;
    node(n).third = std::uint32_t(length);
    return n;
}

NodeRef makeStaticString(const char* text) {
    staticTexts.push_back(text);
    noteTableStorage();
    NodeRef n = newNode(PlainString);
    node(n).first = std::uint32_t(staticTexts.size() - 1);
    node(n).rest = 0;
    node(n).third = std::uint32_t(std::strlen(text));
    return n;
}

NodeRef makeSubstring(const char* chars, std::uint32_t block, std::uint32_t length,
                      std::uint16_t type) {
    if (length == 0 && gEmptyWord) return gEmptyWord;
    if (!block) {
        // Static text has no block to share; copy it.
        return makeString(chars, length, type);
    }
    addTextShare(block);
    NodeRef n = newNode(type);
    node(n).first = std::uint32_t(chars - textBlockChars(block));
    node(n).rest = block;
    node(n).third = length;
    return n;
}

NodeRef substringOf(NodeRef s, std::uint32_t offset, std::uint32_t length) {
    std::uint16_t type = nodeType(s);
    const Node& n = node(s);
    if (!n.rest) return makeString(stringChars(s) + offset, length, type);
    return makeSubstring(stringChars(s) + offset, n.rest, length, type);
}

std::string formatInteger(std::int32_t v) {
    char buffer[16];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

std::string formatFloat(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%0.15g", v);
    return buffer;
}

NodeRef toWord(NodeRef n) {
    switch (nodeType(n)) {
    case CaseWord: return first(n);
    case PlainString:
    case EscapedString:
    case BarString: return n;
    case QuotedWord:
    case ColonWord: {
        NodeRef inner = toWord(first(n));
        if (inner == gUnbound) return gUnbound;
        CopyRule rule = nodeType(n) == QuotedWord ? CopyRule::PrefixQuote : CopyRule::PrefixColon;
        return makeString(stringChars(inner), stringLength(inner) + 1, nodeType(inner), rule);
    }
    case Integer: { // numbers become words all the time: no string in between
        char buffer[16];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, integerValue(n)).ptr;
        return makeString(buffer, std::size_t(end - buffer), PlainString);
    }
    case Float: {
        std::string text = formatFloat(floatValue(n));
        return makeString(text.data(), text.size(), PlainString);
    }
    default: return gUnbound;
    }
}

int numberSyntaxOf(const char* text, std::size_t length) {
    if (length >= 50) return 0;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < length ? unprotectChar(text[k]) : '\0'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (at(i) == '-') ++i;
    int integerDigits = 0, fractionDigits = 0;
    while (isDigit(at(i)))
        ++i, ++integerDigits;
    if (at(i) == '.') {
        ++i;
        while (isDigit(at(i)))
            ++i, ++fractionDigits;
    }
    if (integerDigits + fractionDigits > 0 && (at(i) == 'e' || at(i) == 'E')) {
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        while (isDigit(at(i)))
            ++i, ++fractionDigits;
    }
    if (integerDigits + fractionDigits == 0 || i != length) return 0;
    return 1 + fractionDigits;
}

int numberSyntax(NodeRef n) {
    std::uint16_t t = nodeType(n);
    if (t & FlagNumber) return 1;
    if (!(t & FlagWord)) return 0;
    if (t == CaseWord) n = first(n);
    if (!(nodeType(n) & FlagString)) return 0;
    return numberSyntaxOf(stringChars(n), stringLength(n));
}

NodeRef toNumber(NodeRef n) {
    std::uint16_t t = nodeType(n);
    if (t & FlagNumber) return n;
    if (!(t & FlagWord)) return gUnbound;
    NodeRef word = toWord(n);
    if (word == gUnbound) return gUnbound;
    std::size_t length = stringLength(word);
    NodeRef result = gUnbound;
    if (length < 50) {
        char text[52];
        const char* chars = stringChars(word);
        for (std::size_t i = 0; i < length; ++i)
            text[i] = unprotectChar(chars[i]);
        text[length] = 0;
        int syntax = numberSyntaxOf(text, length);
        if (syntax) {
            if (length > 1 && text[length - 1] == '.') text[--length] = 0;
            if (syntax == 1 && length <= 9) {
                result = makeInteger(std::int32_t(std::strtol(text, nullptr, 10)));
            } else {
                result = makeFloat(std::strtod(text, nullptr));
            }
        }
    }
    freeIfUnreferenced(word);
    return result;
}

std::string wordText(NodeRef word) {
    NodeRef w = toWord(word);
    if (w == gUnbound) return {};
    std::string text(stringView(w));
    if (nodeType(w) & FlagEscaped)
        for (char& c : text)
            c = unprotectChar(c);
    freeIfUnreferenced(w);
    return text;
}

} // namespace kestrel
