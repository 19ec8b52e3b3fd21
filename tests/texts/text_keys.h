// The text keys the program looks up, collected from its sources.
//
// A key is an argument of localise() or localisedAlias(). A string literal (or a choice
// between two literals) is a key where it stands. Any other argument computes its key, and
// a KeySource must say where that expression's keys are written: in the calls of a
// function that passes its argument on, or in a column of a table. A computed argument
// that no KeySource explains is reported, so that a new way of looking up texts cannot
// slip past the check of the tables.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::texts {

struct KeySource {
    enum class Kind {
        CallsOf,     // the keys are argument `index` of the calls of `name`
        TableColumn, // the keys are string `index` of each row of the table `name`
        NotAKey,     // the expression is not a key of the program (a diagnostic's input)
    };
    std::string_view file;       // where the computed lookup is, relative to the root
    std::string_view expression; // the lookup's argument, spelled without blanks
    Kind kind;
    std::string_view name = {};
    int index = 0;
    std::string_view definedIn = {}; // the file of the calls or the table; empty: `file`
};

struct FoundKey {
    std::string key;
    std::string where; // file:line
};

struct KeyWalk {
    std::vector<FoundKey> keys;
    std::vector<std::string> unexplained; // computed lookups no KeySource names
};

// The lookups of one source file. `readFile` gives the text of a file that a KeySource
// names, by its path relative to the root.
using FileReader = std::function<std::string(std::string_view file)>;

KeyWalk keysOfSource(std::string_view file, std::string_view text,
                     const std::vector<KeySource>& sources, const FileReader& readFile);

// Every .cpp and .h file below the given folders of the root. A KeySource that matches no
// lookup any more is reported as unexplained too.
KeyWalk keysOfTree(const std::filesystem::path& root, const std::vector<std::string>& folders,
                   const std::vector<KeySource>& sources);

} // namespace kestrel::texts
