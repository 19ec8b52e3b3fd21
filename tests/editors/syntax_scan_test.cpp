// The editor's split of a line into coloured pieces, as a table of lines.
#include "core/syntax_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

// The spans written as kind letters over the line: N name, Q quoted, V variable,
// D number, C comment, B bracket, blank for what is not coloured.
std::string picture(std::string_view line, bool inBars = false, bool* barsOpen = nullptr) {
    std::vector<SyntaxSpan> spans;
    const bool open = scanLogoLine(line, inBars, spans);
    if (barsOpen) *barsOpen = open;
    std::string out(line.size(), ' ');
    const char letters[] = {'N', 'Q', 'V', 'D', 'C', 'B'};
    for (const SyntaxSpan& s : spans)
        for (std::uint32_t i = 0; i < s.length; ++i)
            out[s.start + i] = letters[int(s.kind)];
    return out;
}

TEST(SyntaxScan, SplitsALineAsTheReaderDoes) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"fd 100 rt 90", "NN DDD NN DD"},
        {"to square :size", "NN NNNNNN VVVVV"},
        {"repeat 4 [fd :size]", "NNNNNN D BNN VVVVVB"},
        {"print \"hello ; a comment", "NNNNN QQQQQQ CCCCCCCCCCC"},
        {"make \"x 3+4*:y", "NNNN QQ D D VV"},
        {"print \"a+b", "NNNNN QQQQ"},
        {"show (sum 1 2)", "NNNN BNNN D DB"},
        {"show 1.5e-3 -2", "NNNN DDDDDD  D"},
        {"show 12abc", "NNNN NNNNN"},
        {"print |a b; c| \"x", "NNNNN NNNNNNNN QQ"},
        {"print a\\ b", "NNNNN NNNN"},
        {"print \"a\\;b", "NNNNN QQQQQ"},
        {"{1 2}", "BD DB"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture(c.line), c.expected) << c.line;
}

TEST(SyntaxScan, BarsRunOnOverTheLineEnd) {
    bool open = false;
    EXPECT_EQ(picture("print |two", false, &open), "NNNNN NNNN");
    EXPECT_TRUE(open);
    EXPECT_EQ(picture("lines| ; c", true, &open), "NNNNNN CCC");
    EXPECT_FALSE(open);
}

TEST(SyntaxScan, NumbersAreTheReadersNumbers) {
    for (const char* yes : {"0", "12", "1.5", ".5", "5.", "1e3", "1E-3", "2.5e+10"})
        EXPECT_TRUE(isLogoNumber(yes)) << yes;
    for (const char* no : {"", ".", "e3", "1e", "1.2.3", "12a", "1e+"})
        EXPECT_FALSE(isLogoNumber(no)) << no;
}

} // namespace
} // namespace kestrel
