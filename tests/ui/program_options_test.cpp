// The command line of the programs, as a table of cases.
#include "core/texts.h"
#include "ui/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

// Turns a list of words into the argc and argv that parseProgramOptions expects, so that each test
// can state a command line as plain strings and compare the resulting fields. The words are taken
// by value because argv needs writable characters, and they live until the parse returns. The
// program name goes in before the pointers are taken, as inserting later could move the strings.
// The closing null is left out of the count.
ProgramOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "kestrel");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return parseProgramOptions(int(argv.size()) - 1, argv.data());
}

// The defaults let a row stop after the last field that matters; the values before it must be
// given in this order.
struct Case {
    std::vector<std::string> words;
    int width = 0;
    int height = 0;
    std::vector<std::string> files;
    bool expert = false;
    bool fit = false;
    bool perspective = false;
    bool invalid = false;
    bool console = false;
};

TEST(ProgramOptionsTest, ReadsEveryOptionAsTheCommandLineGivesIt) {
    initTexts();
    // Separate words join with a blank into one file name. A quote is dropped at the very start
    // and at the very end, but kept inside, so "my" file.lgo becomes my" file.lgo. An unknown
    // option marks the result invalid without stopping the parse: -W300 after -X still sets the
    // width.
    const Case cases[] = {
        {{"-W640", "-H480"}, 640, 480},
        {{"-w640", "-h480"}, 640, 480},
        {{"-E", "-F", "-P"}, 0, 0, {}, true, true, true},
        {{"-e", "-f", "-p"}, 0, 0, {}, true, true, true},
        {{"-L", "my", "file.lgo"}, 0, 0, {"my file.lgo"}},
        {{"-Lmy file.lgo"}, 0, 0, {"my file.lgo"}},
        {{"-L  my file.lgo"}, 0, 0, {"my file.lgo"}},
        {{"my file.lgo"}, 0, 0, {"my file.lgo"}},
        {{"\"my file.lgo\""}, 0, 0, {"my file.lgo"}},
        {{"\"my file.lgo\"  "}, 0, 0, {"my file.lgo"}},
        {{"\"my \"file.lgo"}, 0, 0, {"my \"file.lgo"}},
        {{"\"my\" file.lgo"}, 0, 0, {"my\" file.lgo"}},
        {{"-X"}, 0, 0, {}, false, false, false, true},
        {{"-X", "-W300"}, 300, 0, {}, false, false, false, true},
        {{"-1.lgo"}, 0, 0, {"-1.lgo"}},
        {{"--console", "a.lgo"}, 0, 0, {"a.lgo"}, false, false, false, false, true},
        {{}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += word + " ";
        // Names the command line in any failure, as all rows share the same checks.
        SCOPED_TRACE(shown);
        const ProgramOptions options = parse(c.words);
        EXPECT_EQ(options.screenWidth, c.width);
        EXPECT_EQ(options.screenHeight, c.height);
        EXPECT_EQ(options.files, c.files);
        EXPECT_EQ(options.expertMode, c.expert);
        EXPECT_EQ(options.fitMode, c.fit);
        EXPECT_EQ(options.perspectiveAtStart, c.perspective);
        EXPECT_EQ(options.invalid, c.invalid);
        EXPECT_EQ(options.console, c.console);
        // Holds for the invalid rows too: an unknown option is not reported as a value error.
        EXPECT_TRUE(options.valueError.empty());
    }
}

TEST(ProgramOptionsTest, TheTestOptionsOfTheDesktopTakeTheirFiles) {
    const ProgramOptions options = parse({"--type-lines", "lines.txt", "--screenshot", "s.png"});
    EXPECT_EQ(options.typedLinesPath, "lines.txt");
    EXPECT_EQ(options.screenshotPath, "s.png");
    // The word after each option is used up as its value and must not also count as a file to
    // load.
    EXPECT_TRUE(options.files.empty());
}

} // namespace
} // namespace kestrel
