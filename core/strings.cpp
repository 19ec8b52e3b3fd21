/*
 * Holds the characters of Logo words in reference-counted blocks and converts between words,
 * numbers and plain text. A string node names a block by handle with an offset and a length, so
 * substrings share their source's block, and the block is released when its last share goes. The
 * makers reserve a block, fill it, set its share count and then make the node, giving Unbound with
 * an error when memory is refused. Delimiters meant literally are stored as low control codes,
 * which the number and text conversions undo. initProtectTable must run before protectChar is
 * used.
 */
#include "core/strings.h"

#include "core/codepage.h"
#include "core/errors.h"

#include <bit>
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

// Entry 0 stays null so that handle 0 can mean static text or a refused allocation.
std::vector<char*> blocks{nullptr};
std::vector<std::uint32_t> freeBlockHandles;

// Words are made and dropped all the time: blocks of up to kLargestClass bytes are
// allocated at a power-of-two size class and, when freed, kept with their handles for the
// next word of that class instead of going back to the system, up to kKeptBytes per class
// (none in address-sanitizer builds, which should see every use after free). Larger
// blocks, and blocks shrunk or grown after allocation, have the exact size (kNoClass).
constexpr std::size_t kSmallestClass = 32; // header, characters and NUL
constexpr int kClassCount = 8;             // 32 bytes to 4 KB
constexpr std::size_t kLargestClass = kSmallestClass << (kClassCount - 1);
constexpr std::uint8_t kNoClass = 0xff;
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kKeptBytes = 0;
#else
constexpr std::size_t kKeptBytes = 128 * 1024;
#endif
std::vector<std::uint8_t> blockClass{kNoClass}; // by handle
std::vector<std::uint32_t> keptBlocks[kClassCount];

constexpr std::size_t classBytes(int sizeClass) {
    return kSmallestClass << sizeClass;
}

// The size class that holds `size` bytes, or kNoClass when the block is too large.
std::uint8_t sizeClassOf(std::size_t size) {
    if (size <= kSmallestClass) return 0;
    if (size > kLargestClass) return kNoClass;
    // A size of 33 gives 6 - 5 = 1, the 64-byte class, and 64 gives the same; taking 1 from the
    // size first keeps exact powers of two out of the next class.
    return std::uint8_t(std::bit_width(size - 1) - std::bit_width(kSmallestClass - 1));
}

// Bytes held by the blocks in use (kept blocks not counted), and the most they may hold
// (0: no cap but the system's).
std::vector<std::size_t> blockBytes{0}; // by handle
std::size_t textBytesInUse = 0;
std::size_t textByteLimit = 0;

// A 30-character word needs 4 + 30 + 1 = 35 bytes and is charged 64, what its class really takes.
std::size_t bytesOfBlock(std::size_t length) {
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    const std::uint8_t sizeClass = sizeClassOf(size);
    return sizeClass != kNoClass ? classBytes(sizeClass) : size;
}
std::vector<const char*> staticTexts;

// Must run whenever either vector may have grown, since growth can move the array and leave the
// shared pointers dangling.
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
    // Where a character repeats, later codes overwrite earlier ones: the question marks fill codes
    // 7 to 11 and only 11 is used, the plus signs 12 to 14 and only 14. No character therefore
    // gets the code of a tab (9) or a newline (10).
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

// Held back from the limit until text memory runs out, so that the error can be reported
// and the next lines read (the text side of the node memory reserve).
constexpr std::size_t kTextReserve = 16 * 1024;
bool textReserveHeld = true;

bool textFits(std::size_t length) {
    if (length > kMaxTextLength) return false;
    if (!textByteLimit) return true;
    // With a limit of 100 KB, 84 KB can be used until the reserve is released. A limit no larger
    // than the reserve is used whole, as the subtraction would leave nothing or wrap.
    const std::size_t usable = textReserveHeld && textByteLimit > kTextReserve
                                   ? textByteLimit - kTextReserve
                                   : textByteLimit;
    return textBytesInUse + bytesOfBlock(length) <= usable;
}

bool textLengthAllowed(std::size_t length) {
    return length <= kMaxTextLength && (!textByteLimit || length <= textByteLimit);
}

void releaseTextReserve() {
    textReserveHeld = false;
}

// With a limit of 100 KB, the reserve is held again once at most 68 KB is in use.
void holdTextReserve() {
    // Held again only with as much room again to work in, so that lines can still be read
    // while a program's text keeps memory nearly full.
    if (!textByteLimit || textBytesInUse + 2 * kTextReserve <= textByteLimit)
        textReserveHeld = true;
}

bool textReserveReleased() {
    return !textReserveHeld;
}

void setTextMemoryLimit(std::size_t bytes) {
    textByteLimit = bytes;
}

// The block comes back with no shares and only its end NUL written; the caller fills it and sets
// the share count. Refusal by the limit or the system gives handle 0 and null characters.
std::uint32_t allocateTextBlock(std::size_t length, char** chars) {
    if (!textFits(length)) {
        *chars = nullptr;
        return 0;
    }
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    const std::uint8_t sizeClass = sizeClassOf(size);
    std::uint32_t handle;
    char* memory;
    // A kept block has this same class and so enough room, and its handle and class entries are
    // still valid.
    if (sizeClass != kNoClass && !keptBlocks[sizeClass].empty()) {
        handle = keptBlocks[sizeClass].back();
        keptBlocks[sizeClass].pop_back();
        memory = blocks[handle];
    } else {
        memory =
            static_cast<char*>(std::malloc(sizeClass != kNoClass ? classBytes(sizeClass) : size));
        if (!memory) {
            *chars = nullptr;
            return 0;
        }
        if (!freeBlockHandles.empty()) {
            handle = freeBlockHandles.back();
            freeBlockHandles.pop_back();
            blocks[handle] = memory;
            blockClass[handle] = sizeClass;
        } else {
            blocks.push_back(memory);
            blockClass.push_back(sizeClass);
            blockBytes.push_back(0);
            noteTableStorage();
            handle = std::uint32_t(blocks.size() - 1);
        }
    }
    blockBytes[handle] = bytesOfBlock(length);
    textBytesInUse += blockBytes[handle];
    reinterpret_cast<BlockHeader*>(memory)->shares = 0;
    *chars = memory + sizeof(BlockHeader);
    (*chars)[length] = 0;
    return handle;
}

// The characters may move, so pointers taken earlier must be replaced by the result. A block that
// still fits its class is left as it is, with its class and its charge. No NUL is written and the
// memory limit is not tested here.
char* resizeTextBlock(std::uint32_t handle, std::size_t length) {
    const std::size_t size = sizeof(BlockHeader) + length + 1;
    const std::uint8_t sizeClass = blockClass[handle];
    if (sizeClass != kNoClass && size <= classBytes(sizeClass))
        return blocks[handle] + sizeof(BlockHeader);
    char* memory = static_cast<char*>(std::realloc(blocks[handle], size));
    if (!memory) return blocks[handle] + sizeof(BlockHeader);
    blocks[handle] = memory;
    blockClass[handle] = kNoClass;
    textBytesInUse = textBytesInUse - blockBytes[handle] + size;
    blockBytes[handle] = size;
    return memory + sizeof(BlockHeader);
}

// Each class normally keeps up to 128 KB, which is 4096 blocks of 32 bytes or 32 of 4 KB. A kept
// handle must not also go to freeBlockHandles, or two words could be given the same one.
void freeTextBlock(std::uint32_t handle) {
    textBytesInUse -= blockBytes[handle];
    blockBytes[handle] = 0;
    const std::uint8_t sizeClass = blockClass[handle];
    if (sizeClass != kNoClass &&
        keptBlocks[sizeClass].size() * classBytes(sizeClass) < kKeptBytes) {
        keptBlocks[sizeClass].push_back(handle); // its memory stays in blocks[handle]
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

// Kept blocks are still listed in blocks, so this loop frees them too. String nodes made earlier
// hold handles that no longer mean anything and must not be read afterwards.
void freeAllTextBlocks() {
    for (char*& block : blocks) {
        std::free(block);
        block = nullptr;
    }
    blocks.assign(1, nullptr);
    blockClass.assign(1, kNoClass);
    blockBytes.assign(1, 0);
    textBytesInUse = 0;
    for (std::vector<std::uint32_t>& kept : keptBlocks)
        kept.clear();
    freeBlockHandles.clear();
    staticTexts.clear();
    noteTableStorage();
}

char* textBlockChars(std::uint32_t handle) {
    return blocks[handle] + sizeof(BlockHeader);
}

// An empty text returns the shared empty word, whatever type was asked, once that word exists.
// Length is that of the result, including a prefix added by the rule.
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
    // These three fields are the offset in the block, the handle and the length.
    node(n).first = 0;
    node(n).rest = handle;
    node(n).third = std::uint32_t(length);
    return n;
}

NodeRef makeJoinedString(std::string_view front, std::string_view back, std::uint16_t type) {
    const std::size_t length = front.size() + back.size();
    if (length == 0 && gEmptyWord) return gEmptyWord;
    char* chars;
    std::uint32_t handle = allocateTextBlock(length, &chars);
    if (!handle) {
        raiseError(ErrorKind::OutOfMemory, kNil);
        return gUnbound;
    }
    std::memcpy(chars, front.data(), front.size());
    std::memcpy(chars + front.size(), back.data(), back.size());
    header(handle)->shares = 1;
    NodeRef n = newNode(type);
    node(n).first = 0;
    node(n).rest = handle;
    node(n).third = std::uint32_t(length);
    return n;
}

// The text is not copied, so it must outlive the node. With rest 0, first is an index into
// staticTexts instead of an offset.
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
    // In a block holding hello, the substring llo has offset 2 and length 3. A piece such as hel
    // is not followed by a NUL, so it must be read by its length.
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
    // The longest value, -2147483648, takes 11 characters. to_chars writes no NUL, so the end
    // pointer sets the length.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

std::string formatFloat(double v) {
    char buffer[40];
    // Fifteen digits hide binary rounding: the sum of 0.1 and 0.2 prints as 0.3.
    std::snprintf(buffer, sizeof buffer, "%0.15g", v);
    return buffer;
}

// A string or a CaseWord gives a node that already exists, the other kinds a new one, so callers
// pass the result to releaseWordForm with the original when done.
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

// Gives 0 for text that is no number, else 1 plus the digits after the point and in the exponent:
// "12" and "12." give 1, "1.25" gives 3 and "1e5" gives 2, so toNumber can take a result of 1 as
// an integer.
int numberSyntaxOf(const char* text, std::size_t length) {
    if (length >= 50) return 0;
    std::size_t i = 0;
    // Reading past the end gives NUL, which stops each scan without a bounds test of its own.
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
    // A Float node also gives 1 here, so for number nodes the result only says yes.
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
            // Nine characters always fit 32 bits, 999999999 being the largest; longer integers
            // such as 1234567890 become Float. The point of "123456789." is cut first so that it
            // does not count.
            if (length > 1 && text[length - 1] == '.') text[--length] = 0;
            if (syntax == 1 && length <= 9) {
                result = makeInteger(std::int32_t(std::strtol(text, nullptr, 10)));
            } else {
                result = makeFloat(std::strtod(text, nullptr));
            }
        }
    }
    releaseWordForm(word, n);
    return result;
}

std::string wordText(NodeRef word) {
    NodeRef w = toWord(word);
    if (w == gUnbound) return {};
    // Copied before the release below, which may free the word's characters.
    std::string text(stringView(w));
    if (nodeType(w) & FlagEscaped)
        for (char& c : text)
            c = unprotectChar(c);
    releaseWordForm(w, word);
    return text;
}

} // namespace kestrel
