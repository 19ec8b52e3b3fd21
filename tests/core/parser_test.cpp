/*
 * Feeds text to the parser and checks either the list it builds, printed back as text, or the
 * number of the error it leaves pending. Parsing and printing use interpreter-wide state: the stop
 * state, the pending error and the readable mode. The helpers and TearDown() put that state back
 * so that one case does not affect the next.
 */
#include "core/errors.h"
#include "core/parser.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "interpreter_fixture.h"

#include <string>

namespace kestrel {
namespace {

class ParserTest : public testing::InterpreterTest {
  protected:
    // The interpreter outlives the single test, so a stop or error left by bad input would reach
    // the next one.
    void TearDown() override {
        setStopState(StopState::Running);
        clearError();
    }

    // Parses the text and prints the result back in readable form.
    static std::string roundTrip(const std::string& text) {
        NodeRef list = parseText(text.data(), text.size(), true, PlainString);
        // Holds the list while it is printed; the dropRef() below then frees it.
        addRef(list);
        bool saved = gReadableMode;
        gReadableMode = true;
        std::string printed;
        appendPrintForm(printed, list);
        gReadableMode = saved;
        dropRef(list);
        return printed;
    }

    // Gives the error number from the front of the pending error list, or 0 if there is no such
    // list.
    static int pendingKind() {
        NodeRef e = takePendingError();
        int kind = isPairList(e) ? integerValue(first(e)) : 0;
        freeIfUnreferenced(e);
        return kind;
    }
};

// Spacing is normalised, a tilde at a line end joins lines without a space, even out of a comment,
// and lists still open at the end are closed: "[a [b" prints as "[a [b]]".
TEST_F(ParserTest, TextRoundTripsThroughTheParser) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b c", "a b c"},
        {"  a\tb\n c ", "a b c"},
        {"a [b [c]] d", "a [b [c]] d"},
        {"a[b]c", "a [b] c"},
        {"{a b}@0 {c}", "{a b}@0 {c}"},
        {"{a b}@-2", "{a b}@-2"},
        {"|ab cd|", "|ab cd|"},
        {"x|a b|y", "|xa by|"},
        {"x ; a comment", "x"},
        {"x ; comment~\ny", "x y"},
        {"ab~\ncd", "abcd"},
        {"[a [b", "[a [b]]"},
        {"[]", "[]"},
        {"[[]]", "[[]]"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(roundTrip(text), expected) << text;
}

TEST_F(ParserTest, BackslashesProtectDelimitersAtTheCommander) {
    NodeRef word = commanderText("print \"a\\ b \"c\\[d");
    addRef(word);
    EXPECT_EQ(nodeType(word), EscapedString);
    NodeRef list = parseWord(word, true);
    addRef(list);
    ASSERT_EQ(listLength(list), 3);
    EXPECT_EQ(wordText(first(rest(list))), "\"a b");
    EXPECT_EQ(wordText(first(rest(rest(list)))), "\"c[d");
    dropRef(list);
    dropRef(word);
}

TEST_F(ParserTest, StrayClosersAreNumberedErrors) {
    roundTrip("a ] b");
    EXPECT_EQ(pendingKind(), 26);
    // The first stray closer may leave the interpreter stopped, so the second parse needs it set
    // running again.
    setStopState(StopState::Running);
    roundTrip("a } b");
    EXPECT_EQ(pendingKind(), 27);
}

TEST_F(ParserTest, HostileTextNeverCrashes) {
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += char(c);
    // The text is doubled so that the second copy is read in whatever state the brackets, braces
    // and bars of the first have left.
    roundTrip(everyByte + everyByte);
    setStopState(StopState::Running);

    const std::string deep(1 << 20, '[');
    // A million open lists close at the end; printing that deep stops with "...".
    std::string printed = roundTrip(deep);
    EXPECT_EQ(printed.substr(0, 4), "[[[[");
    EXPECT_NE(printed.find("..."), std::string::npos);

    const std::string longWord(100000, 'w');
    EXPECT_EQ(roundTrip(longWord), longWord);
}

TEST_F(ParserTest, DeepParenthesesAreAStackOverflowNotACrash) {
    std::string text(1 << 20, '(');
    NodeRef word = makeString(text);
    addRef(word);
    NodeRef line = parseWord(word, true);
    addRef(line);
    // The parentheses are 1048576 deep; the error is expected from building the tree, not from
    // parsing the line.
    buildTree(line);
    EXPECT_EQ(pendingKind(), 2);
    dropRef(line);
    dropRef(word);
}

TEST_F(ParserTest, RedefiningMakesANewGeneration) {
    NodeRef before = gTreeGeneration;
    // Keeps the old generation node allocated; if it were freed, the new one could reuse its
    // reference and look equal.
    addRef(before);
    newTreeGeneration();
    EXPECT_NE(gTreeGeneration, before);
    dropRef(before);
}

} // namespace
} // namespace kestrel
