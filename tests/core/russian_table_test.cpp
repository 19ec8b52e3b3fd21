/*
 * Checks the joined Russian table as a whole, whichever area file a row comes from. The fixture
 * converts the rows to the program's code page and collects them in a map by English text; the
 * tests then look up primitives and built-in words in it and examine their aliases. Other tests
 * compare the % directives of all rows and the table's own settings. The page stays switched
 * during a test because lowerChar() depends on it.
 */
#include "core/codepage.h"
#include "resources/build_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {
namespace {

const std::vector<std::string> kPrimitiveNames = {
#include "resources/primitive_names.inc"
};

// Primitives that must have no row in the table, so they keep their sign as their only name.
const std::set<std::string> kOperators = {"*", "+", "-",  "--", "/",  "<",
                                          "=", ">", "<=", "<>", ">=", "?"};

const std::vector<std::string> kBuiltinWords = {
    "true",   "false",        "to",     "end",     "toplevel",        "system",         "error",
    "redefp", "caseignoredp", "erract", "startup", "printdepthlimit", "printwidthlimit"};

// The table converted to the code page, as the program holds it.
class RussianTable : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = currentCodePage();
        // Must come before the loop, since fromUtf8() converts to the page that is current.
        setCodePage(buildTexts().codePage);
        const BuildTexts& texts = buildTexts();
        for (std::size_t i = 0; i < texts.count; ++i) {
            bool lost = false;
            std::string localised = fromUtf8(texts.pairs[i].localised, &lost);
            EXPECT_FALSE(lost) << texts.pairs[i].english
                               << ": not all of its text fits the code page";
            // emplace() refuses a key that is already there, which reveals a text entered twice,
            // also across two area files.
            EXPECT_TRUE(table_.emplace(texts.pairs[i].english, localised).second)
                << "key twice: " << texts.pairs[i].english;
        }
    }
    void TearDown() override { setCodePage(saved_); }

    // Aliases of the primitives and built-in words, keyed by English name.
    std::map<std::string, std::string> aliases() const {
        std::map<std::string, std::string> result;
        // Names without a row are left out silently here; EveryPrimitiveButTheOperatorsHasAnAlias
        // reports them.
        for (const auto& name : kPrimitiveNames)
            if (auto it = table_.find(name); it != table_.end()) result[name] = it->second;
        for (const auto& word : kBuiltinWords)
            if (auto it = table_.find(word); it != table_.end()) result[word] = it->second;
        return result;
    }

    std::map<std::string, std::string> table_;

  private:
    CodePage saved_{};
};

// Lower-cases in the current code page, so it gives the right result for Russian only while the
// fixture has the page switched. The inner cast keeps Cyrillic bytes from becoming negative
// numbers.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(lowerChar(static_cast<unsigned char>(c)));
    return text;
}

bool isWordCharacter(char c) {
    return std::string_view(" \t\n\r()[]{}\":;|\\~+-*/=<>").find(c) == std::string_view::npos;
}

TEST(PrimitiveNames, ListsTheWholeTableOnce) {
    EXPECT_EQ(kPrimitiveNames.size(), 470u);
    // A set drops repeats, so an equal size proves that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(kPrimitiveNames.begin(), kPrimitiveNames.end()).size(), 470u);
}

TEST_F(RussianTable, DescribesTheRussianProgram) {
    EXPECT_EQ(buildTexts().locale, 1049);
    EXPECT_EQ(buildTexts().codePage, CodePage::Cyrillic1251);
    EXPECT_FALSE(buildTexts().pseudo);
}

TEST_F(RussianTable, EveryPrimitiveButTheOperatorsHasAnAlias) {
    for (const auto& name : kPrimitiveNames)
        EXPECT_EQ(table_.count(name), kOperators.count(name) ? 0u : 1u) << name;
    for (const auto& word : kBuiltinWords)
        EXPECT_EQ(table_.count(word), 1u) << word;
}

TEST_F(RussianTable, AliasesAreValidWords) {
    for (const auto& [english, alias] : aliases()) {
        ASSERT_FALSE(alias.empty()) << english;
        for (char c : alias)
            EXPECT_TRUE(isWordCharacter(c) || c == '?') << english;
        bool predicateTwin = english.back() == '?';
        std::size_t question = alias.find('?');
        // find() gives the first "?", so finding it at the last position also proves that there is
        // only one: in a five-letter alias it must be at index 4.
        if (predicateTwin)
            EXPECT_EQ(question, alias.size() - 1) << english << " should end in its only '?'";
        else
            EXPECT_EQ(question, std::string::npos) << english;
    }
}

// Names are compared in lower case, so two aliases that differ only in capitals count as a clash.
// An alias may not equal an English name either, not even that of its own primitive.
TEST_F(RussianTable, AliasesAreUniqueAndNeverAnEnglishName) {
    std::set<std::string> englishNames;
    for (const auto& name : kPrimitiveNames)
        englishNames.insert(lowered(name));
    for (const auto& word : kBuiltinWords)
        englishNames.insert(lowered(word));
    std::map<std::string, std::string> ownerOf;
    for (const auto& [english, alias] : aliases()) {
        auto [it, inserted] = ownerOf.emplace(lowered(alias), english);
        EXPECT_TRUE(inserted) << english << " and " << it->second << " share an alias";
        EXPECT_EQ(englishNames.count(lowered(alias)), 0u) << english;
    }
}

TEST_F(RussianTable, ListingWordsAreCapitalised) {
    for (const char* name : {"make", "plist", "pprop"}) {
        auto first = static_cast<unsigned char>(table_.at(name).front());
        // A byte that lower-casing changes is a capital letter.
        EXPECT_NE(lowerChar(first), first) << name;
    }
}

// Collects %p, %s and %t from both texts in order of appearance and compares the two lists. A
// translation that swaps %s and %t fails even though it holds the same directives; %d and %ld are
// not compared.
TEST_F(RussianTable, TranslationsKeepTheDirectivesInOrder) {
    const std::regex directive("%[pst]");
    auto directives = [&](const std::string& text) {
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), directive);
             it != std::sregex_iterator(); ++it)
            found.push_back(it->str());
        return found;
    };
    for (const auto& [english, localised] : table_)
        EXPECT_EQ(directives(english), directives(localised)) << english;
}

} // namespace
} // namespace kestrel
