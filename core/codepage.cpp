/*
 * Converts text between UTF-8 and a single-byte page, and folds and compares it by table look-up.
 * For each page, buildTables works out all tables at compile time from one list, the characters of
 * the upper 128 bytes. The public functions read them through one shared pointer, which
 * setCodePage switches, so bytes and folding tables obtained under one page must not be mixed with
 * calls made under the other. Going out, a byte gives a character that is then encoded; coming in,
 * a sequence is decoded and its character searched for in the page's sorted reverse table.
 */
#include "core/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrel {
namespace {

// Unicode characters of the bytes 0x80-0xFF. The undefined positions hold the
// C1 control of the same number so that every byte survives a round trip.
constexpr std::array<char16_t, 128> kWestern1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};

// The index is the byte less 0x80, as in the table above. The values must all differ, because the
// reverse table is made from them and a character found twice could give back only one of its
// bytes.
constexpr std::array<char16_t, 128> kCyrillic1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// Lower-case letters in collation order. A page uses those it holds.
constexpr char16_t kAlphabet[] = {
    // Latin, accented forms right after their base letter
    u'a', u'à', u'á', u'â', u'ã', u'ä', u'å', u'æ', u'b', u'c', u'ç', u'd', u'ð', u'e', u'è', u'é',
    u'ê', u'ë', u'f', u'ƒ', u'g', u'h', u'i', u'ì', u'í', u'î', u'ï', u'j', u'k', u'l', u'm', u'n',
    u'ñ', u'o', u'ò', u'ó', u'ô', u'õ', u'ö', u'ø', u'œ', u'p', u'q', u'r', u's', u'š', u'ß', u't',
    u'þ', u'u', u'ù', u'ú', u'û', u'ü', u'v', u'w', u'x', u'y', u'ý', u'ÿ', u'z', u'ž',
    // Cyrillic: the Russian alphabet with the letters of the other languages of
    // the page at their places in those languages' alphabets
    u'а', u'б', u'в', u'г', u'ґ', u'д', u'ђ', u'ѓ', u'е', u'ё', u'є', u'ж', u'з', u'ѕ', u'и', u'і',
    u'ї', u'й', u'ј', u'к', u'ќ', u'л', u'љ', u'м', u'н', u'њ', u'о', u'п', u'р', u'с', u'т', u'ћ',
    u'у', u'ў', u'ф', u'х', u'ц', u'ч', u'џ', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я'};

// Case rules of the Unicode blocks the two pages draw their letters from.
constexpr char32_t unicodeLower(char32_t u) {
    if (u >= U'A' && u <= U'Z') return u + 0x20;
    // 0xD7 is the multiplication sign, which stands among the capitals; without the exception it
    // would become the division sign, 0xF7.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 0x20;
    // The capital of 0xFF lies outside its block, so no fixed distance covers this pair.
    if (u == 0x0178) return 0x00FF;
    // From here on capital and small letter are neighbours, and parity tells which is which:
    // 0x0152 is even and becomes 0x0153. In the ranges that start at 0x0139 and 0x0179 the
    // capitals are the odd ones, so 0x017D becomes 0x017E.
    if (u >= 0x0100 && u <= 0x0137 && u % 2 == 0) return u + 1;
    if (u >= 0x0139 && u <= 0x0148 && u % 2 == 1) return u + 1;
    if (u >= 0x014A && u <= 0x0177 && u % 2 == 0) return u + 1;
    if (u >= 0x0179 && u <= 0x017E && u % 2 == 1) return u + 1;
    // The two Cyrillic groups have different distances: 0x0401 becomes 0x0451, while 0x0410
    // becomes 0x0430.
    if (u >= 0x0400 && u <= 0x040F) return u + 0x50;
    if (u >= 0x0410 && u <= 0x042F) return u + 0x20;
    if (u >= 0x0490 && u <= 0x04BF && u % 2 == 0) return u + 1;
    return u;
}

// The mirror of unicodeLower: each range is shifted to the small letters and each parity test is
// turned round. A change to one function needs the matching change in the other, or a letter would
// no longer return to itself. The sharp s, 0xDF, is in no range and stays as it is.
constexpr char32_t unicodeUpper(char32_t u) {
    if (u >= U'a' && u <= U'z') return u - 0x20;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
    if (u == 0x00FF) return 0x0178;
    if (u >= 0x0101 && u <= 0x0137 && u % 2 == 1) return u - 1;
    if (u >= 0x013A && u <= 0x0148 && u % 2 == 0) return u - 1;
    if (u >= 0x014B && u <= 0x0177 && u % 2 == 1) return u - 1;
    if (u >= 0x017A && u <= 0x017E && u % 2 == 0) return u - 1;
    if (u >= 0x0430 && u <= 0x044F) return u - 0x20;
    if (u >= 0x0450 && u <= 0x045F) return u - 0x50;
    if (u >= 0x0491 && u <= 0x04BF && u % 2 == 1) return u - 1;
    return u;
}

// One step of the way back from Unicode to a byte of 0x80 or above.
struct ReverseEntry {
    char16_t unicode;
    unsigned char byte;
};

// Only `high` is given; the other members are derived from it. `high` is indexed by the byte less
// 0x80, `reverse` is searched by character, and the rest are indexed by the whole byte.
struct PageTables {
    std::array<char16_t, 128> high;
    std::array<ReverseEntry, 128> reverse; // sorted by unicode
    std::array<unsigned char, 256> lower;
    std::array<unsigned char, 256> upper;
    std::array<unsigned char, 256> name;
    std::array<std::uint16_t, 256> weight;
};

constexpr char32_t unicodeOf(const PageTables& t, unsigned char c) {
    return c < 0x80 ? char32_t{c} : char32_t{t.high[c - 0x80]};
}

// -1 when the page has no byte for u.
constexpr int byteOf(const PageTables& t, char32_t u) {
    // ASCII is its own byte and is not in the reverse table, which covers the upper half only.
    if (u < 0x80) return static_cast<int>(u);
    if (u > 0xFFFF) return -1;
    auto it = std::lower_bound(
        t.reverse.begin(), t.reverse.end(), u,
        [](const ReverseEntry& e, char32_t key) { return char32_t{e.unicode} < key; });
    // The search stops at the first entry not below u, which may be a larger character, so
    // equality has to be checked. On the Cyrillic page 0x0100 lands on 0x0401 and gives -1.
    return it != t.reverse.end() && it->unicode == u ? it->byte : -1;
}

// Goes from byte to character, applies the rule and looks for the result's byte. When the page
// lacks the partner the byte stays unchanged, so the mapping is defined for all 256 values.
constexpr unsigned char mapCase(const PageTables& t, unsigned char c, char32_t (*rule)(char32_t)) {
    int mapped = byteOf(t, rule(unicodeOf(t, c)));
    return mapped < 0 ? c : static_cast<unsigned char>(mapped);
}

// Letters weigh 256 and more by alphabet position; everything else weighs its
// own byte, so distinct case-folded characters never weigh the same.
constexpr std::uint16_t weightOf(const PageTables& t, unsigned char folded) {
    // The byte must be lower-cased already: kAlphabet has no capitals, so one would get its own
    // byte as weight and sort before the letters. Eight forms of a come first, so 'a' weighs 256
    // and 'b' 264.
    char32_t u = unicodeOf(t, folded);
    for (std::size_t i = 0; i < std::size(kAlphabet); ++i)
        if (kAlphabet[i] == u) return static_cast<std::uint16_t>(256 + i);
    return folded;
}

// The steps depend on each other: the reverse table must be sorted before mapCase can search it,
// and `lower` must be complete before the weights and the name folding are read from it.
constexpr PageTables buildTables(const std::array<char16_t, 128>& high) {
    PageTables t{};
    t.high = high;
    for (int i = 0; i < 128; ++i)
        t.reverse[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(t.reverse.begin(), t.reverse.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
    for (int c = 0; c < 256; ++c) {
        auto byte = static_cast<unsigned char>(c);
        t.lower[c] = mapCase(t, byte, unicodeLower);
        t.upper[c] = mapCase(t, byte, unicodeUpper);
    }
    // Weighing the lower-cased byte gives both cases of a letter one weight: 'B' and 'b' both get
    // 264.
    for (int c = 0; c < 256; ++c)
        t.weight[c] = weightOf(t, t.lower[c]);
    // Russian writers often put е for ё: in names the two are one letter.
    const int plainE = byteOf(t, U'\u0435');
    // On the Cyrillic page 0xA8 is lower-cased to 0xB8 and then becomes 0xE5. The Western page has
    // neither letter, so plainE is -1 and its name table equals `lower`.
    for (int c = 0; c < 256; ++c)
        t.name[c] = unicodeOf(t, t.lower[c]) == U'\u0451' && plainE >= 0
                        ? static_cast<unsigned char>(plainE)
                        : t.lower[c];
    return t;
}

// Being constexpr, the tables exist before any run-time initialiser, so code that runs early in
// start-up can already use them.
constexpr PageTables kWestern1252 = buildTables(kWestern1252High);
constexpr PageTables kCyrillic1251 = buildTables(kCyrillic1251High);

// This and the pointer below must name the same page; setCodePage is the one place that changes
// them, and it changes both.
CodePage currentPage = CodePage::Western1252;
const PageTables* tables = &kWestern1252;

// Three bytes are enough because the characters come from 16-bit table entries. 0x0435 takes two,
// D0 B5, and 0x20AC takes three, E2 82 AC.
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The length is at least 1 even for an invalid piece, which is what lets fromUtf8 move on after an
// error.
struct Decoded {
    char32_t unicode; // meaningful only when valid
    std::size_t length;
    bool valid;
};

// Decodes one UTF-8 sequence at the start of s (not empty). A malformed
// sequence reports the length of its longest well-formed prefix (at least 1),
// so that each malformed piece becomes a single substitute.
Decoded decodeUtf8(std::string_view s) {
    // Plain char may be signed, and a negative value would pass the ASCII test below.
    auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    char32_t u = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. Like stray
    // continuation bytes and leads above 0xF4, they end in the last branch as one bad byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        u = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        u = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        u = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // above U+10FFFF
    } else {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Here i counts the bytes accepted so far. In E2 82 41 the third byte fails with i at 2,
        // so two bytes make one bad piece and the 41 is decoded afresh as 'A'.
        if (i >= s.size()) return {0, i, false};
        auto c = static_cast<unsigned char>(s[i]);
        bool inRange = i == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!inRange) return {0, i, false};
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and then
        // 0x20AC.
        u = (u << 6) | (c & 0x3F);
    }
    return {u, length, true};
}

} // namespace

// Text already held as bytes is not converted, and a table pointer handed out earlier still leads
// to the old page's table.
void setCodePage(CodePage page) {
    currentPage = page;
    tables = page == CodePage::Cyrillic1251 ? &kCyrillic1251 : &kWestern1252;
}

CodePage currentCodePage() {
    return currentPage;
}

unsigned char lowerChar(unsigned char c) {
    return tables->lower[c];
}

// The table is static and belongs to this module; the caller must not free it.
const unsigned char* lowerCaseTable() {
    return tables->lower.data();
}

const unsigned char* nameFoldingTable() {
    return tables->name.data();
}

unsigned char upperChar(unsigned char c) {
    return tables->upper[c];
}

bool isLowerChar(unsigned char c) {
    return tables->lower[c] == c;
}

// Exactly n bytes are read from each side, and a NUL does not end the comparison, so both texts
// must hold that many. With n = 0 they are equal. The first differing weight decides: on the
// Western page c weighs 265 and ç 266, so c sorts first.
int compareIgnoringCase(const char* a, const char* b, std::size_t n) {
    const auto& weight = tables->weight;
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps bytes of 0x80 and above from becoming negative indexes where char is
        // signed.
        std::uint16_t wa = weight[static_cast<unsigned char>(a[i])];
        std::uint16_t wb = weight[static_cast<unsigned char>(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return 0;
}

std::string toUtf8(std::string_view codePageText) {
    std::string out;
    // The result may outgrow this, as a byte of 0x80 or above takes two or three bytes in UTF-8;
    // the string then grows by itself.
    out.reserve(codePageText.size());
    for (char c : codePageText)
        appendUtf8(out, unicodeOf(*tables, static_cast<unsigned char>(c)));
    return out;
}

std::string fromUtf8(std::string_view utf8, bool* lost) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        Decoded d = decodeUtf8(utf8);
        // A malformed piece and a valid character that the page lacks both become -1 here, so each
        // gives one '?' however many bytes it took.
        int byte = d.valid ? byteOf(*tables, d.unicode) : -1;
        if (byte < 0) {
            out += '?';
            if (lost) *lost = true;
        } else {
            out += static_cast<char>(byte);
        }
        utf8.remove_prefix(d.length);
    }
    return out;
}

// fromUtf8 lets a NUL through as valid ASCII, so a second pass is needed to replace it. The
// replacement is byte for byte and leaves the length as it was.
std::string sourceFromUtf8(std::string_view utf8, bool* lost) {
    std::string out = fromUtf8(utf8, lost);
    for (char& c : out) {
        if (c != 0) continue;
        c = '?';
        if (lost) *lost = true;
    }
    return out;
}

} // namespace kestrel
