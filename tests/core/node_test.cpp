/*
 * Exercises node storage and what is built on it: reference counts, strings, number conversion and
 * the symbol table. The tests share one interpreter, so they compare node counts with a figure
 * taken beforehand instead of with fixed totals. A node they keep is held with addRef() and
 * released with dropRef(); a result they only look at goes to freeIfUnreferenced().
 */
#include "core/node.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "interpreter_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using NodeTest = testing::InterpreterTest;

// Adds at the front, so the highest number comes first, and returns a list with no reference held
// for the caller, who must addRef() it. An element takes two nodes, the integer and its pair:
// 100000 elements raise the count by 200000.
NodeRef longList(int length) {
    NodeRef list = kNil;
    for (int i = 0; i < length; ++i)
        list = cons(makeInteger(100000 + i), list);
    return list;
}

TEST_F(NodeTest, FreeingALongListReturnsEveryNode) {
    const std::uint32_t before = nodeCounters().inUse;
    NodeRef list = longList(100000);
    addRef(list);
    EXPECT_EQ(nodeCounters().inUse, before + 200000);
    dropRef(list);
    EXPECT_EQ(nodeCounters().inUse, before);
}

// The test holds no reference of its own to the word. If setFirst() released the old value before
// securing the new one, storing the same node would free it.
TEST_F(NodeTest, StoringTheSameNodeIntoItsSlotKeepsItAlive) {
    NodeRef word = makeString("kept");
    NodeRef pair = cons(word, kNil);
    addRef(pair);
    setFirst(pair, first(pair));
    EXPECT_EQ(nodeType(first(pair)), PlainString);
    EXPECT_EQ(stringView(first(pair)), "kept");
    dropRef(pair);
}

TEST_F(NodeTest, UnboundSurvivesAnyNumberOfDrops) {
    // None of these drops has a matching addRef(), yet the count must stay above zero.
    for (int i = 0; i < 20000; ++i)
        dropRef(gUnbound);
    EXPECT_EQ(nodeType(gUnbound), Unbound);
    EXPECT_GT(node(gUnbound).refCount, 0);
}

// The empty word is one shared node, so it can be recognised by comparing references.
TEST_F(NodeTest, EveryEmptyStringIsTheEmptyWord) {
    EXPECT_EQ(makeString("", 0, PlainString), gEmptyWord);
    NodeRef s = makeString("abc");
    addRef(s);
    EXPECT_EQ(substringOf(s, 1, 0), gEmptyWord);
    dropRef(s);
}

TEST_F(NodeTest, WordsConvertToNumbersByTheirForm) {
    struct Case {
        std::string text;
        std::uint16_t type; // Unbound: not a number
        double value;
    };
    // The limit for Integer is nine characters with the sign included: "-12345678" has nine and
    // stays Integer, "-123456789" has ten and becomes Float. A word of 49 digits still converts,
    // one of 50 does not.
    const Case cases[] = {
        {"123456789", Integer, 123456789},
        {"1234567890", Float, 1234567890},
        {"-123456789", Float, -123456789},
        {"-12345678", Integer, -12345678},
        {"3.", Integer, 3},
        {".5", Float, 0.5},
        {"1e3", Float, 1000},
        {std::string(49, '7'), Float, 7.777777777777777e48},
        {std::string(50, '7'), Unbound, 0},
        {"1.2.3", Unbound, 0},
        {"-", Unbound, 0},
        {".", Unbound, 0},
    };
    for (const Case& c : cases) {
        NodeRef word = makeString(c.text);
        NodeRef number = toNumber(word);
        EXPECT_EQ(nodeType(number), c.type) << c.text;
        if (c.type != Unbound) {
            EXPECT_DOUBLE_EQ(numberValue(number), c.value) << c.text;
        }
        freeIfUnreferenced(number);
        freeIfUnreferenced(word);
    }
}

// Expected results are 0 for no number, 1 for a number without digits after a point or exponent,
// and 2 with such digits; "5." and "1e" therefore give 1.
TEST_F(NodeTest, NumberSyntaxCountsFractionAndExponentDigits) {
    const std::pair<const char*, int> cases[] = {{"5", 1},   {"5.", 1}, {"1e", 1}, {".5", 2},
                                                 {"1e5", 2}, {".", 0},  {"-", 0},  {"a1", 0}};
    for (auto [text, syntax] : cases)
        EXPECT_EQ(numberSyntaxOf(text, std::strlen(text)), syntax) << text;
}

TEST_F(NodeTest, NodesReportsHighWaterNeverBelowInUse) {
    NodeRef list = longList(5000);
    addRef(list);
    dropRef(list);
    // The report starts with the nodes in use, followed by the high-water mark. This first one may
    // still show the peak of the list just freed; only the second report is held to a small gap.
    NodeRef report = nodesReport();
    EXPECT_LE(integerValue(first(report)), integerValue(first(rest(report))));
    freeIfUnreferenced(report);
    NodeRef again = nodesReport();
    // Right after a large release the high-water mark is back near the in-use figure.
    EXPECT_LT(integerValue(first(rest(again))) - integerValue(first(again)), 100);
    freeIfUnreferenced(again);
}

// The two spellings are different nodes that share one symbol, which is how the upper-case word
// finds the same primitive.
TEST_F(NodeTest, InterningIgnoresCaseButKeepsEachWrittenForm) {
    NodeRef lower = internText("forward");
    NodeRef upper = internText("FORWARD");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(symbolOf(lower), symbolOf(upper));
    EXPECT_EQ(internText("FORWARD"), upper);
    EXPECT_EQ(stringView(writtenFormOf(upper)), "FORWARD");
    EXPECT_EQ(nodeType(procedureOf(upper)) & FlagPrim, FlagPrim);
}

TEST_F(NodeTest, SymbolTableKeepsEveryNameAcrossGrowth) {
    constexpr int kNames = 100000;
    std::vector<NodeRef> words;
    for (int i = 0; i < kNames; ++i)
        words.push_back(internText("growth." + std::to_string(i)));
    std::size_t found = 0;
    forEachSymbol([&](NodeRef record) {
        if (stringView(first(record)).starts_with("growth.")) ++found;
    });
    EXPECT_EQ(found, std::size_t(kNames));
    for (int i = 0; i < kNames; ++i) {
        // A reference handed out before the table grew must still be the one returned for that
        // name. ASSERT stops at the first mismatch instead of reporting up to 100000.
        ASSERT_EQ(internText("growth." + std::to_string(i)), words[std::size_t(i)]);
        ASSERT_EQ(symbolOf(internText("GROWTH." + std::to_string(i))),
                  symbolOf(words[std::size_t(i)]));
    }
    EXPECT_EQ(nodeType(procedureOf(internText("forward"))) & FlagPrim, FlagPrim);
}

} // namespace
} // namespace kestrel
