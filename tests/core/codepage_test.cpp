/*
 * Checks the conversion between UTF-8 and the two one-byte code pages, and the case mapping and
 * comparison that work on the converted bytes. These functions depend on one current page, so a
 * test first sets it through PageScope, then converts its UTF-8 samples or builds raw bytes, and
 * compares the results with tables written out here. The later tests tie the parts together:
 * ordering must ignore case in the same way as lowerChar() folds it.
 */
#include "core/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrel {
namespace {

// Switches the page for one test and restores the previous one.
class PageScope {
  public:
    // The initialiser reads the old page before the body replaces it; the other way round, the
    // destructor would restore the new page.
    explicit PageScope(CodePage page) : saved_(currentCodePage()) { setCodePage(page); }
    ~PageScope() { setCodePage(saved_); }

  private:
    CodePage saved_;
};

// Takes unsigned char because values such as 0xCF do not fit a signed char and would be rejected
// as narrowing inside braces.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

TEST(CodePage, SetCodePageSelectsThePage) {
    for (CodePage page : {CodePage::Cyrillic1251, CodePage::Western1252}) {
        PageScope scope(page);
        EXPECT_EQ(currentCodePage(), page);
    }
}

struct RoundTripCase {
    CodePage page;
    const char* utf8;
    std::string expected; // in the code page
};

// The length changes in the conversion: "Привет, Ёж!" is 19 bytes of UTF-8 and must become 11
// bytes, one for each character.
TEST(CodePage, Utf8RoundTripsOneBytePerCharacter) {
    const RoundTripCase cases[] = {
        {CodePage::Cyrillic1251, "Привет, Ёж!",
         bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ',', ' ', 0xA8, 0xE6, '!'})},
        {CodePage::Cyrillic1251, "ђЃѓїЎ№€«»",
         bytes({0x90, 0x81, 0x83, 0xBF, 0xA1, 0xB9, 0x88, 0xAB, 0xBB})},
        {CodePage::Western1252, "Crème façade",
         bytes({'C', 'r', 0xE8, 'm', 'e', ' ', 'f', 'a', 0xE7, 'a', 'd', 'e'})},
        {CodePage::Western1252, "€ŒšŸÿ–…ß",
         bytes({0x80, 0x8C, 0x9A, 0x9F, 0xFF, 0x96, 0x85, 0xDF})},
    };
    for (const auto& c : cases) {
        PageScope scope(c.page);
        // Has to start as false, since fromUtf8() sets the flag on a loss but does not clear it.
        bool lost = false;
        std::string inside = fromUtf8(c.utf8, &lost);
        EXPECT_EQ(inside, c.expected) << c.utf8;
        EXPECT_FALSE(lost) << c.utf8;
        EXPECT_EQ(toUtf8(inside), c.utf8);
    }
}

// Covers byte 0 and the bytes to which a page assigns no character, so text with arbitrary bytes
// must come back unchanged from a trip through UTF-8.
TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    for (CodePage page : {CodePage::Western1252, CodePage::Cyrillic1251}) {
        PageScope scope(page);
        bool lost = false;
        EXPECT_EQ(fromUtf8(toUtf8(all), &lost), all);
        EXPECT_FALSE(lost);
    }
}

struct SubstitutionCase {
    CodePage page;
    std::string utf8;
    std::string expected;
};

// A well-formed character that the page lacks gives one "?" whatever its UTF-8 length, so the
// four-byte emoji costs one. A cut-off sequence also gives one, and the character after it
// survives: E2 82 z becomes "?z". Bytes that cannot form a sequence count singly, so ED A0 80
// gives three.
TEST(CodePage, UnrepresentableAndMalformedInputBecomesAVisibleSubstitute) {
    const SubstitutionCase cases[] = {
        {CodePage::Western1252, "да", "??"},            // Cyrillic in the Western page
        {CodePage::Cyrillic1251, "né", "n?"},           // Latin-1 letter in the Cyrillic page
        {CodePage::Cyrillic1251, "a日b", "a?b"},        // outside both pages
        {CodePage::Western1252, "x😀", "x?"},            // four-byte sequence
        {CodePage::Western1252, "\xC3", "?"},           // truncated at the end
        {CodePage::Western1252, "\xE2\x82z", "?z"},     // truncated before another character
        {CodePage::Western1252, "\xC0\xAF", "??"},      // overlong encoding of '/'
        {CodePage::Western1252, "\xED\xA0\x80", "???"}, // encoded surrogate
        {CodePage::Western1252, "\x80", "?"},           // stray continuation byte
    };
    for (const auto& c : cases) {
        PageScope scope(c.page);
        bool lost = false;
        EXPECT_EQ(fromUtf8(c.utf8, &lost), c.expected) << c.utf8;
        EXPECT_TRUE(lost) << c.utf8;
    }
}

// The flag keeps an earlier true through a conversion without loss, so one variable can collect
// the result of several calls.
TEST(CodePage, LostFlagIsOptionalAndOnlyEverSet) {
    PageScope scope(CodePage::Cyrillic1251);
    EXPECT_EQ(fromUtf8("日"), "?");
    bool lost = true;
    fromUtf8("plain", &lost);
    EXPECT_TRUE(lost);
}

struct CasePair {
    unsigned char upper;
    unsigned char lower;
};

struct PageCasePairs {
    CodePage page;
    std::vector<CasePair> pairs; // every pair of the page besides ASCII
};

// Builds the expected pairs by hand, independently of the functions under test. The regular ranges
// lie 0x20 apart, as 0xC9 and 0xE9 do; the irregular pairs are listed one by one.
std::vector<PageCasePairs> nonAsciiCasePairs() {
    std::vector<CasePair> western = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            western.push_back(
                {static_cast<unsigned char>(c), static_cast<unsigned char>(c + 0x20)});
    std::vector<CasePair> cyrillic = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C},
                                      {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
                                      {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
                                      {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (int c = 0xC0; c <= 0xDF; ++c)
        cyrillic.push_back({static_cast<unsigned char>(c), static_cast<unsigned char>(c + 0x20)});
    return {{CodePage::Western1252, western}, {CodePage::Cyrillic1251, cyrillic}};
}

TEST(CodePage, CaseMappingPairsExactlyTheLettersOfThePage) {
    for (const auto& [page, nonAscii] : nonAsciiCasePairs()) {
        PageScope scope(page);
        std::vector<CasePair> pairs = nonAscii;
        for (int c = 'A'; c <= 'Z'; ++c)
            pairs.push_back({static_cast<unsigned char>(c), static_cast<unsigned char>(c + 0x20)});
        // Both tables start with each byte mapped to itself, and the pairs then overwrite the
        // letters. Bytes outside the pairs therefore must stay unchanged; in the Cyrillic page
        // 0xA8 lowers to 0xB8, while a digit maps to itself.
        std::vector<unsigned char> expectedLower(256), expectedUpper(256);
        for (int c = 0; c < 256; ++c)
            expectedLower[c] = expectedUpper[c] = static_cast<unsigned char>(c);
        for (auto [upper, lower] : pairs) {
            expectedLower[upper] = lower;
            expectedUpper[lower] = upper;
        }
        for (int c = 0; c < 256; ++c) {
            auto byte = static_cast<unsigned char>(c);
            EXPECT_EQ(lowerChar(byte), expectedLower[c]) << "byte " << c;
            EXPECT_EQ(upperChar(byte), expectedUpper[c]) << "byte " << c;
            // isLowerChar() means "lower-casing changes nothing", so it is expected to be true for
            // digits and signs too.
            EXPECT_EQ(isLowerChar(byte), expectedLower[c] == c) << "byte " << c;
        }
    }
}

// compareIgnoringCase() takes a single length for both buffers, hence the check that the sizes
// agree.
int compareText(const std::string& a, const std::string& b) {
    EXPECT_EQ(a.size(), b.size());
    return compareIgnoringCase(a.data(), b.data(), a.size());
}

struct OrderCase {
    CodePage page;
    const char* utf8; // letters in alphabetical order, lower case
};

// Alphabetical order differs from byte order: ё has byte 0xB8, below а at 0xE0, yet must sort
// between е and ж. Each letter is compared with its right-hand neighbour, in both cases and both
// directions.
TEST(CodePage, LettersSortAlphabeticallyIgnoringCase) {
    const OrderCase cases[] = {
        {CodePage::Cyrillic1251, "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
        {CodePage::Cyrillic1251, "zабвгґдеєжзиіїй"},
        {CodePage::Western1252, "aàäbcçdeéëfnñoöœsšßtuüyÿzž"},
    };
    for (const auto& c : cases) {
        PageScope scope(c.page);
        std::string letters = fromUtf8(c.utf8);
        for (std::size_t i = 0; i + 1 < letters.size(); ++i) {
            std::string a(1, letters[i]), b(1, letters[i + 1]);
            std::string upperA(1, static_cast<char>(upperChar(letters[i])));
            EXPECT_EQ(compareText(a, b), -1) << c.utf8 << " at " << i;
            EXPECT_EQ(compareText(upperA, b), -1) << c.utf8 << " at " << i;
            EXPECT_EQ(compareText(b, upperA), 1) << c.utf8 << " at " << i;
        }
    }
}

TEST(CodePage, ComparisonComparesWholeTextsUpToN) {
    PageScope scope(CodePage::Cyrillic1251);
    std::string a = fromUtf8("ЁЛКА"), b = fromUtf8("ёлки"), c = fromUtf8("ежик");
    EXPECT_EQ(compareIgnoringCase(a.data(), b.data(), 3), 0);
    // The fourth letters decide: А sorts before и, so the result is -1, whereas the first three
    // letters differ only in case.
    EXPECT_EQ(compareIgnoringCase(a.data(), b.data(), 4), -1);
    EXPECT_EQ(compareIgnoringCase(c.data(), a.data(), 4), -1);
    EXPECT_EQ(compareIgnoringCase(a.data(), c.data(), 0), 0);
}

// Interning lower-cases names, so equal-ignoring-case must mean equal lower
// case, and the order must be a consistent total order on folded characters.
TEST(CodePage, ComparisonAgreesWithLowerCasing) {
    for (CodePage page : {CodePage::Western1252, CodePage::Cyrillic1251}) {
        PageScope scope(page);
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                char a = static_cast<char>(x), b = static_cast<char>(y);
                int forward = compareIgnoringCase(&a, &b, 1);
                // Runs over all 65536 byte pairs: a result of 0 must coincide with equal lower
                // case, and swapping the operands must flip the sign.
                EXPECT_EQ(forward == 0, lowerChar(x) == lowerChar(y)) << x << " " << y;
                EXPECT_EQ(forward, -compareIgnoringCase(&b, &a, 1)) << x << " " << y;
            }
        }
    }
}

} // namespace
} // namespace kestrel
