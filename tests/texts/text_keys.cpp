/*
 * Finds text keys by tokenizing C++ source text and looking at the argument of each lookup call.
 * An argument with an empty expression brings its keys with it; another is matched by file and
 * spelling with a KeySource, which sends the walk to a set of calls or a table, read through the
 * FileReader. Keys and complaints gather in one KeyWalk, and a complaint does not stop the walk.
 * The list of used sources holds addresses into the caller's vector, so that a walk of a whole
 * tree can report at its end the entries no lookup reached.
 */
#include "tests/texts/text_keys.h"

#include "tests/texts/source_scanner.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kestrel::texts {

namespace {

namespace fs = std::filesystem;

// The functions whose argument is a text key.
constexpr std::string_view kLookups[] = {"localise", "localisedAlias"};

std::string place(std::string_view file, int line) {
    return std::string(file) + ":" + std::to_string(line);
}

// The first match wins. A second entry with the same file and expression is never returned, so
// keysOfTree reports it as having no lookup. The result points into the vector, which must not
// change while it is in use.
const KeySource* sourceFor(const std::vector<KeySource>& sources, std::string_view file,
                           std::string_view expression) {
    for (const KeySource& source : sources)
        if (source.file == file && source.expression == expression) return &source;
    return nullptr;
}

void addKeys(const Argument& argument, const std::string& where, KeyWalk& walk) {
    for (const std::string& key : argument.keys)
        walk.keys.push_back({key, where});
}

// The keys a KeySource points at, read from the calls or the table it names.
void addComputedKeys(const KeySource& source, const FileReader& readFile, KeyWalk& walk) {
    const std::string_view file = source.definedIn.empty() ? source.file : source.definedIn;
    // readFile is asked even when the keys are in the file being walked, so the reader given to
    // keysOfSource must be able to serve that file as well.
    const std::vector<Token> tokens = tokenize(readFile(file));
    const std::string what = std::string(file) + ": " + std::string(source.name);
    if (source.kind == KeySource::Kind::CallsOf) {
        const std::vector<Call> calls = callsOf(tokens, source.name);
        if (calls.empty()) walk.unexplained.push_back(what + " is never called");
        for (const Call& call : calls) {
            const std::string where = place(file, call.line);
            // With index 1, a call with one argument gives 1 >= 1 and is reported. A negative
            // index turns into a huge unsigned number and ends here too.
            if (std::size_t(source.index) >= call.arguments.size())
                walk.unexplained.push_back(where + ": a call of " + std::string(source.name) +
                                           " without the key argument");
            else if (!call.arguments[std::size_t(source.index)].expression.empty())
                walk.unexplained.push_back(where + ": " + std::string(source.name) +
                                           " is given a computed key");
            else
                addKeys(call.arguments[std::size_t(source.index)], where, walk);
        }
        return;
    }
    const auto rows = tableRows(tokens, source.name);
    if (!rows) {
        walk.unexplained.push_back(what + ": no such table");
        return;
    }
    for (const auto& row : *rows) {
        if (std::size_t(source.index) < row.size())
            walk.keys.push_back({row[std::size_t(source.index)], what});
        else
            walk.unexplained.push_back(what + ": a row without the key column");
    }
}

void walkSource(std::string_view file, std::string_view text, const std::vector<KeySource>& sources,
                const FileReader& readFile, KeyWalk& walk, std::vector<const KeySource*>& used) {
    const std::vector<Token> tokens = tokenize(text);
    for (std::string_view lookup : kLookups) {
        for (const Call& call : callsOf(tokens, lookup)) {
            const std::string where = place(file, call.line);
            // Calls with no argument or with several add no keys, only the report.
            if (call.arguments.size() != 1) {
                walk.unexplained.push_back(where + ": " + std::string(lookup) +
                                           " with other than one argument");
                continue;
            }
            const Argument& argument = call.arguments.front();
            if (argument.expression.empty()) {
                addKeys(argument, where, walk);
                continue;
            }
            const KeySource* source = sourceFor(sources, file, argument.expression);
            if (!source) {
                walk.unexplained.push_back(where + ": " + std::string(lookup) + "(" +
                                           argument.expression + ")");
                continue;
            }
            // A source serves every lookup of its expression in the file, counted once.
            if (std::find(used.begin(), used.end(), source) != used.end()) continue;
            // Noted before the kind is looked at, so that a NotAKey entry counts as used and is
            // not reported as stale.
            used.push_back(source);
            if (source->kind != KeySource::Kind::NotAKey) addComputedKeys(*source, readFile, walk);
        }
    }
}

// A file that cannot be opened gives empty text, not an error.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isSourceFile(const fs::path& path) {
    return path.extension() == ".cpp" || path.extension() == ".h";
}

} // namespace

KeyWalk keysOfSource(std::string_view file, std::string_view text,
                     const std::vector<KeySource>& sources, const FileReader& readFile) {
    KeyWalk walk;
    // Entries left unused are not reported here, as they may belong to other files.
    std::vector<const KeySource*> used;
    walkSource(file, text, sources, readFile, walk, used);
    return walk;
}

KeyWalk keysOfTree(const fs::path& root, const std::vector<std::string>& folders,
                   const std::vector<KeySource>& sources) {
    const FileReader readFile = [&root](std::string_view file) {
        return readWholeFile(root / fs::path(file));
    };
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        // A folder that does not exist is passed over without a report.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSourceFile(entry.path()))
                files.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end()); // reports in a stable order
    KeyWalk walk;
    std::vector<const KeySource*> used;
    for (const std::string& file : files)
        walkSource(file, readFile(file), sources, readFile, walk, used);
    // Compared by address, so this must be the same vector that walkSource was given.
    for (const KeySource& source : sources)
        if (std::find(used.begin(), used.end(), &source) == used.end())
            walk.unexplained.push_back(std::string(source.file) + ": no lookup of " +
                                       std::string(source.expression) + " any more");
    return walk;
}

} // namespace kestrel::texts
