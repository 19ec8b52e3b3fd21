// The directory primitives, `erasefile`, and the text-screen primitives kept for
// compatibility. The directory primitives never raise errors: each reports its outcome
// in the commander in one line (two for a failed `rmdir`).
#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/front_end.h"
#include "prims/readers.h"
#include "prims/streams.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kestrel {

namespace fs = std::filesystem;

namespace {

// A directory input: its printed form, as the system names it.
fs::path pathOf(NodeRef value) {
    return fs::path(toUtf8(formatToText(value)));
}

std::string displayed(const fs::path& path) {
    return fromUtf8(path.string());
}

void report(std::string_view english, const std::string& text) {
    NodeRef word = makeString(text);
    addRef(word);
    writeFormatted(commanderSink(), localise(english) + "\n", {word});
    dropRef(word);
}

void reportLine(const std::string& text) {
    commanderSink().write(text + "\n");
}

std::string currentDirectory() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error ? std::string() : displayed(here);
}

NodeRef primChdir(NodeRef inputs) {
    std::error_code error;
    fs::current_path(pathOf(inputAt(inputs, 0)), error);
    if (error)
        report("Could not chdir to directory \"%s\"", formatToText(inputAt(inputs, 0)));
    else
        report("Changed to \"%s\"", currentDirectory());
    return gUnbound;
}

NodeRef primPopdir(NodeRef) {
    std::error_code error;
    fs::current_path("..", error);
    if (error)
        report("Could not chdir to directory \"%s\"", "..");
    else
        report("Popped to \"%s\"", currentDirectory());
    return gUnbound;
}

NodeRef primMkdir(NodeRef inputs) {
    const fs::path path = pathOf(inputAt(inputs, 0));
    std::error_code error;
    if (!fs::create_directory(path, error) || error) {
        report("Failed to create directory \"%s\"", formatToText(inputAt(inputs, 0)));
        return gUnbound;
    }
    fs::current_path(path, error);
    report("Now in newly created directory \"%s\"", formatToText(inputAt(inputs, 0)));
    return gUnbound;
}

// Why a directory could not be removed, in the user's terms.
std::string removalFailure(const fs::path& path, std::error_code error) {
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(path, ignored)))
        return localise("The directory does not exist.");
    if (!fs::is_directory(fs::symlink_status(path, ignored)))
        return fromUtf8(std::make_error_code(std::errc::not_a_directory).message());
    if (error == std::errc::directory_not_empty || error == std::errc::file_exists)
        return localise("Make sure the directory is empty before trying to remove it.");
    return fromUtf8(error.message());
}

NodeRef primRmdir(NodeRef inputs) {
    const fs::path path = pathOf(inputAt(inputs, 0));
    const std::string name = formatToText(inputAt(inputs, 0));
    std::error_code error;
    // Only a directory is removed: a plain file of that name stays where it is.
    bool removed = fs::is_directory(fs::symlink_status(path, error)) && fs::remove(path, error);
    if (removed) {
        report("Removed directory \"%s\"", name);
        return gUnbound;
    }
    report("Failed to remove directory \"%s\"", name);
    reportLine(removalFailure(path, error));
    return gUnbound;
}

// The entries of the current directory, sorted by name (case significant): the system
// reports them in no fixed order, and a listing should not change from run to run.
NodeRef listDirectory(bool directories) {
    std::vector<std::string> names;
    if (directories) names = {".", ".."};
    std::error_code error;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        bool isDirectory = it->is_directory(statusError);
        if (isDirectory == directories) names.push_back(displayed(it->path().filename()));
    }
    std::vector<NodeRef> words;
    for (const std::string& name : names) {
        NodeRef word = makeString(name);
        addRef(word);
        words.push_back(word);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](NodeRef a, NodeRef b) { return compareWords(a, b, false) < 0; });
    NodeRef list = kNil;
    for (auto it = words.rbegin(); it != words.rend(); ++it)
        list = cons(*it, list);
    addRef(list);
    for (NodeRef word : words)
        dropRef(word);
    unrefKeep(list);
    return list;
}

NodeRef primFiles(NodeRef) {
    return listDirectory(false);
}
NodeRef primDirectories(NodeRef) {
    return listDirectory(true);
}

// Deletes a file; a directory is never deleted this way. A file that is not there, or
// that the system will not delete, is a file error with the system's reason.
NodeRef primErasefile(NodeRef inputs) {
    NodeRef name = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    const fs::path path = pathOf(name);
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error)))
        return raiseFileError(localise("Could not erase file"), EISDIR);
    if (!fs::remove(path, error))
        return raiseFileError(localise("Could not erase file"), error ? error.value() : ENOENT);
    return gUnbound;
}

// ---- text screen ----------------------------------------------------------------------

NodeRef primCleartext(NodeRef) {
    if (WorkspaceFrontEnd* frontEnd = workspaceFrontEnd()) frontEnd->clearCommanderHistory();
    return gUnbound;
}

NodeRef primCursor(NodeRef) {
    return makeList(makeInteger(0), makeInteger(0));
}

NodeRef primSetmargins(NodeRef) {
    return gUnbound;
}

NodeRef primStandout(NodeRef inputs) {
    return makeString(formatToText(inputAt(inputs, 0)));
}

} // namespace

void registerDirectoryPrimitives() {
    bindPrimitive("chdir", primChdir);
    bindPrimitive("popdir", primPopdir);
    bindPrimitive("mkdir", primMkdir);
    bindPrimitive("rmdir", primRmdir);
    bindPrimitive("files", primFiles);
    bindPrimitive("directories", primDirectories);
    bindPrimitive("erasefile", primErasefile);
    bindPrimitive("erf", primErasefile);
    bindPrimitive("cleartext", primCleartext);
    bindPrimitive("ct", primCleartext);
    bindPrimitive("cursor", primCursor);
    bindPrimitive("setmargins", primSetmargins);
    bindPrimitive("standout", primStandout);
}

} // namespace kestrel
