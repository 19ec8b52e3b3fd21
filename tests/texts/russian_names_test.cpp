// The Russian names as the program looks them up: the named colours through the lookup
// colour inputs use, and the predicates of the primitive table.
#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/texts.h"
#include "graphics/colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace kestrel {
namespace {

// Works byte by byte, so it needs text with one byte per letter. The cast hands letters above 127
// to upperChar as 128 to 255, not as negative numbers where char is signed.
std::string inCapitals(std::string text) {
    for (char& c : text)
        c = char(upperChar((unsigned char)c));
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because compareIgnoringCase gets a single length for both
    // texts.
    return a.size() == b.size() && compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

bool isPlainWord(std::string_view text) {
    return !text.empty() &&
           text.find_first_of(" \t\n\r()[]{}\":;|\\~+-*/=<>?") == std::string_view::npos;
}

TEST(RussianColourNames, EachNamesItsOwnColourInAnyCase) {
    initTexts();
    for (const graphics::NamedColour& row : graphics::namedColours()) {
        const std::string* russian = localisedAlias(row.aliasKey);
        ASSERT_NE(russian, nullptr) << row.name;
        EXPECT_TRUE(isPlainWord(*russian)) << row.name << " is not one word";
        // Each name is tried as stored and in capitals, and both spellings must find the row's own
        // rgb.
        for (const std::string& written : {*russian, inCapitals(*russian)}) {
            const auto found = graphics::findNamedColour(written, true);
            ASSERT_TRUE(found.has_value()) << row.name;
            EXPECT_TRUE(*found == row.rgb) << row.name << ": the name finds another colour";
        }
        // The row's own English name is among those compared, so a Russian name that merely
        // repeats it fails too.
        for (const graphics::NamedColour& other : graphics::namedColours())
            EXPECT_FALSE(sameIgnoringCase(*russian, other.name))
                << row.name << "'s Russian name is the English name " << other.name;
    }
}

// A predicate and its "?" twin share one Russian stem: wordp is словоли, word? is слово?.
TEST(RussianPredicateNames, TwinsShareOneStem) {
    initTexts();
    std::set<std::string> names;
    for (const PrimitiveEntry& entry : primitiveTable())
        names.insert(entry.name);
    int twins = 0;
    for (const std::string& name : names) {
        // The size test leaves out the primitive "?" itself, which has no stem.
        if (name.size() < 2 || name.back() != '?') continue;
        const std::string stem = name.substr(0, name.size() - 1);
        ASSERT_EQ(names.count(stem + "p"), 1u) << name << " has no p form";
        const std::string* question = localisedAlias(name);
        const std::string* p = localisedAlias(stem + "p");
        ASSERT_TRUE(question && p) << name;
        // An empty text would make size() - 1 wrap around, and a lone "?" would leave an empty
        // stem.
        ASSERT_GT(question->size(), 1u) << name;
        const std::string russianStem = question->substr(0, question->size() - 1);
        EXPECT_EQ(question->back(), '?') << name;
        EXPECT_EQ(*p, russianStem + fromUtf8("ли")) << stem << "p";
        ++twins;
    }
    // Without this count the test would pass even if the loop met no "?" names. Adding or removing
    // such a primitive changes the number.
    EXPECT_EQ(twins, 26);
}

} // namespace
} // namespace kestrel
