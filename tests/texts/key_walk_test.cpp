// Walks every text key the sources look up and asks both programs for its text: the Russian
// program must hold a text of its own for each, with the key's % directives in the same
// order, and the pseudo-localised program must answer "pseudo." followed by the key.
#include "tests/texts/text_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <unistd.h>

namespace kestrel::texts {
namespace {

using Kind = KeySource::Kind;

// Where each computed lookup of the program finds its keys.
const std::vector<KeySource> kKeySources = {
    {"core/texts.cpp", "english", Kind::NotAKey}, // localise() itself
    {"core/errors.cpp", "info->message", Kind::TableColumn, "kErrors", 0},
    {"core/symbols.cpp", "english", Kind::CallsOf, "builtin", 0},
    {"core/symbols.cpp", "table[i].name", Kind::TableColumn, "kTable", 0,
     "core/primitive_table.cpp"},
    {"prims/files.cpp", "english", Kind::CallsOf, "fileError", 0},
    {"prims/files_directories.cpp", "english", Kind::CallsOf, "report", 0},
    {"prims/workspace_list.cpp", "english", Kind::CallsOf, "fileError", 0},
    {"prims/workspace_list.cpp", "capitalised", Kind::CallsOf, "listingWord", 0},
    {"prims/workspace_list.cpp", "primitive", Kind::CallsOf, "listingWord", 1},
    {"graphics/colours.cpp", "row.aliasKey", Kind::TableColumn, "kNamed", 1},
    {"graphics/bitmap_primitives.cpp", "text", Kind::CallsOf, "stopWithBox", 0},
    {"devices/logo_windows.cpp", "kindText(entry.kind)", Kind::TableColumn, "kKindTexts", 0,
     "devices/window_registry.cpp"},
    {"devices/dialog_boxes.cpp", "name", Kind::TableColumn, "kButtonNames", 0},
    // Primitive names, the keys of the primitive table's column.
    {"ui/commander_line.cpp", "englishName", Kind::NotAKey},
    {"ui/logo_highlighter.cpp", "entry.name", Kind::TableColumn, "kTable", 0,
     "core/primitive_table.cpp"},
    {"ui/logo_highlighter.cpp", "word", Kind::NotAKey}, // to, end, .macro: built-in words
    {"ui/startup.cpp", "entry.name", Kind::TableColumn, "kTable", 0, "core/primitive_table.cpp"},
    {"ui/startup.cpp", "fromUtf8(unescapedLine(line))", Kind::NotAKey}, // --dump-texts
    {"ui/file_editor_window.cpp", "menuText", Kind::CallsOf, "addEditorMenu", 1},
    {"ui/file_editor_window.cpp", "commandText", Kind::CallsOf, "addEditorCommand", 2},
};

const std::vector<std::string> kFolders = {"core", "prims", "graphics", "devices", "ui"};

// The operators and "?" have no localised name in either program.
const std::set<std::string> kOperators = {"*", "+", "-",  "--", "/",  "<",
                                          "=", ">", "<=", "<>", ">=", "?"};

std::string escaped(std::string_view text) {
    std::string line;
    for (char c : text)
        line += c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    return line;
}

std::string unescaped(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i];
        } else {
            text += line[i];
        }
    }
    return text;
}

// The program's --dump-texts answer for each key, in order; an empty text where its table
// has none.
std::vector<std::string> textsOf(const char* program, const std::vector<std::string>& keys) {
    const std::string keyFile =
        std::string(::testing::TempDir()) + "text-keys-" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(keyFile, std::ios::binary);
        for (const std::string& key : keys)
            out << escaped(key) << '\n';
    }
    const std::string command = std::string(program) + " --dump-texts " + keyFile + " < /dev/null";
    std::vector<std::string> texts;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string line;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            if (c != '\n') {
                line += char(c);
                continue;
            }
            texts.push_back(unescaped(line));
            line.clear();
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    std::remove(keyFile.c_str());
    EXPECT_EQ(texts.size(), keys.size()) << command;
    texts.resize(keys.size());
    return texts;
}

std::vector<std::string> directives(const std::string& text) {
    static const std::regex directive("%[pst]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive);
         it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

class KeyWalkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        walk_ = new KeyWalk(keysOfTree(KESTREL_SOURCE_DIR, kFolders, kKeySources));
        keys_ = new std::map<std::string, std::string>;
        for (const FoundKey& found : walk_->keys)
            if (!kOperators.count(found.key)) keys_->emplace(found.key, found.where);
    }
    static void TearDownTestSuite() {
        delete walk_;
        delete keys_;
    }

    static std::vector<std::string> keyList() {
        std::vector<std::string> list;
        for (const auto& [key, where] : *keys_)
            list.push_back(key);
        return list;
    }

    static KeyWalk* walk_;
    static std::map<std::string, std::string>* keys_; // key -> where it is first looked up
};

KeyWalk* KeyWalkTest::walk_ = nullptr;
std::map<std::string, std::string>* KeyWalkTest::keys_ = nullptr;

TEST_F(KeyWalkTest, EveryComputedLookupIsExplained) {
    for (const std::string& problem : walk_->unexplained)
        ADD_FAILURE() << problem;
    // The walk reaches every kind of key: messages, forwarded keys, tables, names.
    for (const char* key : {"Stopping...", "Single Step", "Could not open file",
                            "Changed to \"%s\"", "forward", "true", "Make", "AliceBlue"})
        EXPECT_EQ(keys_->count(key), 1u) << key;
    EXPECT_GT(keys_->size(), 600u);
    RecordProperty("keys", int(keys_->size()));
}

TEST_F(KeyWalkTest, TheRussianProgramHasATextForEveryKey) {
    const std::vector<std::string> keys = keyList();
    const std::vector<std::string> texts = textsOf(KESTREL_RUSSIAN_PROGRAM, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(texts[i].empty())
            << "no Russian text for \"" << escaped(keys[i]) << "\" (" << keys_->at(keys[i]) << ")";
        if (!texts[i].empty()) {
            EXPECT_EQ(directives(texts[i]), directives(keys[i])) << escaped(keys[i]);
        }
    }
}

TEST_F(KeyWalkTest, ThePseudoProgramPrefixesEveryKey) {
    const std::vector<std::string> keys = keyList();
    const std::vector<std::string> texts = textsOf(KESTREL_PSEUDO_PROGRAM, keys);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(texts[i], "pseudo." + keys[i]) << keys_->at(keys[i]);
}

// The walk is only as good as its power to notice a new text: one added to a source
// without a Russian text is found, and the Russian program has nothing for it.
TEST(KeyWalk, ANewUntranslatedTextIsCaught) {
    const auto noFiles = [](std::string_view) { return std::string(); };
    KeyWalk walk = keysOfSource(
        "prims/new.cpp", "void f(bool b) { show(localise(b ? \"A new text\" : \"Stopping...\")); }",
        kKeySources, noFiles);
    ASSERT_EQ(walk.keys.size(), 2u);
    EXPECT_EQ(walk.keys[0].key, "A new text");
    EXPECT_EQ(walk.keys[0].where, "prims/new.cpp:1");
    const std::vector<std::string> texts =
        textsOf(KESTREL_RUSSIAN_PROGRAM, {walk.keys[0].key, walk.keys[1].key});
    EXPECT_EQ(texts[0], "");
    EXPECT_NE(texts[1], "");

    walk = keysOfSource("prims/new.cpp", "void f() { show(localise(nameOf(x))); }", kKeySources,
                        noFiles);
    EXPECT_TRUE(walk.keys.empty());
    ASSERT_EQ(walk.unexplained.size(), 1u);
    EXPECT_EQ(walk.unexplained[0], "prims/new.cpp:1: localise(nameOf(x))");
}

// A forwarding function's calls are followed, and a computed key passed to it is reported.
TEST(KeyWalk, FollowsTheCallsOfAForwardingFunction) {
    const std::vector<KeySource> sources = {
        {"prims/a.cpp", "english", Kind::CallsOf, "fail", 0},
    };
    const std::string text = "void fail(std::string_view english) { raise(localise(english)); }\n"
                             "void g() { fail(\"First\"); }\n"
                             "void h() { fail(\"Sec\" \"ond\"); fail(other); }\n";
    KeyWalk walk =
        keysOfSource("prims/a.cpp", text, sources, [&](std::string_view) { return text; });
    ASSERT_EQ(walk.keys.size(), 2u);
    EXPECT_EQ(walk.keys[0].key, "First");
    EXPECT_EQ(walk.keys[1].key, "Second");
    ASSERT_EQ(walk.unexplained.size(), 1u);
    EXPECT_EQ(walk.unexplained[0], "prims/a.cpp:3: fail is given a computed key");
}

} // namespace
} // namespace kestrel::texts
