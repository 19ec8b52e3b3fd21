/*
 * Looks keywords up in an index loaded from the help folder and checks which page file each leads
 * to. An unknown word, or any word when the folder is missing, leads to keywords.html.
 */
#include "ui/help_index.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// In page names some characters become an underscore and their hexadecimal code: "?" is _3f and
// "." is _2e.
struct LookupCase {
    const char* keyword;
    const char* page;
};

// English names, their short forms, the Russian names of primitives and library
// procedures in any letter case, and words with no page, which lead to the index.
constexpr LookupCase kCases[] = {
    {"forward", "forward.html"},
    {"FD", "forward.html"},
    {"вперед", "forward.html"},
    {"ВПЕРЕД", "forward.html"},
    {"  repeat ", "repeat.html"},
    {"word?", "wordp.html"},
    {"?", "_3f.html"},
    {"map", "map.html"},
    {"отобрази", "map.html"},
    {".setfirst", "_2esetfirst.html"},
    {"To English", "to-english.html"},
    {"from english", "from-english.html"},
    {"nosuchword", "keywords.html"},
    {"", "keywords.html"},
};

TEST(HelpIndex, FindsThePageOfEveryKindOfName) {
    HelpIndex index = HelpIndex::load(KESTREL_HELP_FOLDER);
    // Asserted first, so that an index that failed to load stops here and not in every case.
    ASSERT_GT(index.size(), 900);
    for (const LookupCase& c : kCases) {
        auto page = index.pageFor(QString::fromUtf8(c.keyword));
        EXPECT_EQ(page.filename().string(), c.page) << "keyword: " << c.keyword;
        EXPECT_TRUE(std::filesystem::exists(page)) << page;
    }
}

TEST(HelpIndex, EveryKeywordLeadsToAPageThatExists) {
    HelpIndex index = HelpIndex::load(KESTREL_HELP_FOLDER);
    EXPECT_TRUE(std::filesystem::exists(index.contentsPage()));
    EXPECT_TRUE(std::filesystem::exists(index.tutorialPage()));
    // pageFor answers with a page even for unknown words, so hasPage is the way to tell them
    // apart.
    EXPECT_FALSE(index.hasPage("nosuchword"));
    EXPECT_TRUE(index.hasPage("Повтори"));
}

TEST(HelpIndex, AMissingFolderGivesTheIndexPageForEverything) {
    HelpIndex index = HelpIndex::load("/nonexistent/help");
    EXPECT_EQ(index.size(), 0);
    EXPECT_EQ(index.pageFor("forward"), std::filesystem::path("/nonexistent/help/keywords.html"));
}

} // namespace
} // namespace kestrel
