/*
 * Checks the scanner on small pieces of source held in strings: first the tokens alone, then the
 * calls and table rows found in them. The later tests feed tokenize() output straight into callsOf
 * and tableRows, so a tokeniser mistake can make them fail too; look at the Tokenize tests first.
 */
#include "tests/texts/source_scanner.h"

#include <gtest/gtest.h>

namespace kestrel::texts {
namespace {

// Keeps only the decoded strings, so a case can state its expected result without listing names
// and punctuation.
std::vector<std::string> stringsOf(std::string_view source) {
    std::vector<std::string> strings;
    for (const Token& token : tokenize(source))
        if (token.kind == Token::Kind::String) strings.push_back(token.text);
    return strings;
}

TEST(Tokenize, FindsOnlyTheStringLiteralsOfTheCode) {
    struct Case {
        const char* source;
        std::vector<std::string> strings;
    };
    // Most cases put a quote where it must not open a string, or end a skipped stretch just before
    // a real one. If the skip stops too early or too late, the list gains or loses an entry.
    const Case cases[] = {
        {"f(\"a\"); // f(\"comment\")", {"a"}},
        {"/* f(\"block\")\n */ g(\"b\");", {"b"}},
        {"#include \"core/texts.h\"\n#define X \\\n \"continued\"\nh(\"c\");", {"c"}},
        {"c == '\"' ? x(\"after quote\") : y;", {"after quote"}},
        {"f(\"tab\\there \\\"q\\\" \\\\ line\\n\");", {"tab\there \"q\" \\ line\n"}},
        {"f(\"joined \"\n  \"over lines\");", {"joined over lines"}},
        {"f(R\"x(raw \"text\")x\");", {"raw \"text\""}},
        {"int n = 1'000; f(\"n\");", {"n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringsOf(c.source), c.strings) << c.source;
}

TEST(Tokenize, EndsTokensCutShortByTheEndOfTheText) {
    // Each text ends inside a token. The test shows that tokenize() returns at all and makes up no
    // extra tokens: the longest results are f, ( and the unfinished literal, hence 3.
    for (const char* source :
         {"f(\"open", "f(\"open\\", "f('", "/* open", "R\"x(open", "R\"open", "#define \\"})
        EXPECT_LE(tokenize(source).size(), 3u) << source;
    EXPECT_EQ(stringsOf("f(\"open"), std::vector<std::string>{"open"});
}

TEST(Tokenize, CountsLines) {
    const auto tokens = tokenize("a\n/* two\nlines */ b\n\"s\\\nt\" c");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].line, 1);
    EXPECT_EQ(tokens[1].line, 3);
    EXPECT_EQ(tokens[2].line, 4);
    EXPECT_EQ(tokens[3].line, 5);
}

TEST(CallsOf, TellsLiteralKeysFromComputedOnes) {
    const auto calls =
        callsOf(tokenize("const std::string& localise(std::string_view english);\n"
                         "std::string localise(std::string_view english) {}\n"
                         "x = localise(\"One\") + localise(flag ? \"Two\" : \"Three\");\n"
                         "return f(localise(info->message), localise(a ? b : \"c\"));\n"
                         "y(localise(\"Four\" \"Five\"), localise());\n"),
                "localise");
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].line, 3);
    EXPECT_EQ(calls[0].arguments[0].keys, std::vector<std::string>{"One"});
    EXPECT_EQ(calls[1].arguments[0].keys, (std::vector<std::string>{"Two", "Three"}));
    EXPECT_TRUE(calls[1].arguments[0].expression.empty());
    EXPECT_EQ(calls[2].line, 4);
    EXPECT_TRUE(calls[2].arguments[0].keys.empty());
    EXPECT_EQ(calls[2].arguments[0].expression, "info->message");
    EXPECT_EQ(calls[3].arguments[0].expression, "a?b:\"c\"");
    EXPECT_EQ(calls[4].arguments[0].keys, std::vector<std::string>{"FourFive"});
    EXPECT_TRUE(calls[5].arguments.empty());
}

TEST(CallsOf, SplitsArgumentsAtTopLevelCommasOnly) {
    const auto calls =
        callsOf(tokenize("listingWord(\"Make\", pick(\"a\", \"b\"));"), "listingWord");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].arguments.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0].keys, std::vector<std::string>{"Make"});
    // The comma inside pick(...) is at depth 1 and does not split. The literals in there are not
    // taken as keys, since the argument as a whole is computed.
    EXPECT_EQ(calls[0].arguments[1].expression, "pick(\"a\",\"b\")");
}

TEST(TableRows, ReadsTheRowsOfTheDefinitionOnly) {
    // The use of kRows comes before its definition, so the search has to pass over it and go on.
    // kOther follows to show that reading stops at the closing brace of kRows.
    const auto tokens = tokenize("use(kRows[2]);\n"
                                 "constexpr Row kRows[] = {\n"
                                 "    {Kind::A, \"first\", 1},\n"
                                 "    {Kind::B, \"sec\" \"ond\", \"extra\"},\n"
                                 "};\n"
                                 "const char* kOther[] = {\"not\", \"this\"};\n");
    const auto rows = tableRows(tokens, "kRows");
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], std::vector<std::string>{"first"});
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{"second", "extra"}));
    EXPECT_FALSE(tableRows(tokens, "kMissing").has_value());
}

} // namespace
} // namespace kestrel::texts
