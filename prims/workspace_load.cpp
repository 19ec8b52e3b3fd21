// Loading Logo source files: each logical line runs at top level, and `to` lines take
// their bodies from the same file. Also the autoload step of procedure lookup, the
// editor's exchange file, and writing a file whole or not at all.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/interpreter.h"
#include "core/line_reader.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/front_end.h"
#include "prims/readers.h"
#include "prims/streams.h"
#include "prims/workspace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestrel {

void registerWorkspaceDefinition();
void registerWorkspaceNames();
void registerWorkspaceListing();

namespace fs = std::filesystem;

namespace {

WorkspaceFrontEnd* frontEnd = nullptr;
std::string libraryPath;
bool libraryPathSet = false;

class FileDefinitionSource final : public DefinitionSource {
  public:
    explicit FileDefinitionSource(TextSource& source) : source_(source) {}
    std::optional<NodeRef> nextLine(NodeRef) override {
        LogicalLine line = readLogicalLine(source_);
        if (line.atEnd) return std::nullopt;
        return makeString(line.text.data(), line.text.size(), line.type);
    }

  private:
    TextSource& source_;
};

// What becomes of an error in a line of a loaded file.
enum class LineErrors {
    Report,  // printed there, as at top level (autoloading, start-up, the editor's file)
    PassOut, // thrown on out of `load`, as any error is
};

// Runs the lines of a source text at top level until its end or the first line that
// ends in an error; true when no line failed. The lines run outside any procedure, even
// when the loading was started from one (autoloading, `load` in a procedure), so that
// the `to` lines of the file define their procedures. A halt between lines stops the
// loading line when errors pass out (within a line, the halt's error passes out itself).
// lineStart, when given, follows the start of the line being run.
bool runSourceText(std::string text, LineErrors errors, std::size_t* lineStart = nullptr) {
    TextSource source(std::move(text));
    FileDefinitionSource definitions(source);
    ScopedDefinitionSource scope(&definitions);
    NodeRef caller = currentProcedureName();
    addRef(caller);
    setCurrentProcedureName(kNil);
    bool ok = true;
    while (ok && !source.atEnd()) {
        if (errors == LineErrors::PassOut && checkStop(false)) {
            ok = false;
            break;
        }
        if (lineStart) *lineStart = source.position();
        LogicalLine line = readLogicalLine(source);
        if (line.atEnd) break;
        NodeRef word = makeString(line.text.data(), line.text.size(), line.type);
        addRef(word);
        if (errors == LineErrors::PassOut) {
            ok = runLoadedLine(word);
        } else {
            bool failed = false;
            runTopLevelWordReporting(word, failed);
            ok = !failed;
        }
        dropRef(word);
    }
    setCurrentProcedureName(caller);
    dropRef(caller);
    return ok;
}

// Steps 2 to 5 of loading: the lines run with yielding off, then a new `startup` list
// runs; loading never counts as a change to the workspace. True when no line failed.
bool runLoadedText(std::string text, LineErrors errors = LineErrors::Report,
                   std::size_t* lineStart = nullptr) {
    NodeRef startup = gWords.startup.value();
    addRef(startup);
    const bool modified = gFlags.workspaceModified;
    const bool yielding = gFlags.yieldEnabled;
    gFlags.yieldEnabled = false;
    bool ok;
    {
        WaitCursor wait;
        ok = runSourceText(std::move(text), errors, lineStart);
    }
    gFlags.yieldEnabled = yielding;
    NodeRef now = gWords.startup.value();
    if (now != startup && isPairList(now) && stopState() == StopState::Running) {
        addRef(now);
        runLine(now);
        dropRef(now);
    }
    dropRef(startup);
    gFlags.workspaceModified = modified;
    return ok;
}

std::string randomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)generator());
    return text;
}

// A new file of its own beside the target, opened for writing; it never replaces
// anything that is there already.
std::FILE* createUniqueFile(const fs::path& directory, const std::string& stem, fs::path& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = directory / ("." + stem + "." + randomSuffix() + ".tmp");
        if (std::FILE* file = std::fopen(made.c_str(), "wx")) return file;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

bool writeAndSync(std::FILE* file, std::string_view bytes) {
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    // The data must be on the disk before the rename makes it the file.
    ok = fsync(fileno(file)) == 0 && ok;
    return std::fclose(file) == 0 && ok;
}

int writeInPlace(const fs::path& target, std::string_view bytes) {
    errno = 0;
    std::FILE* file = std::fopen(target.c_str(), "w");
    if (!file) return errno ? errno : EIO;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    const int failure = errno ? errno : EIO;
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : failure;
}

// The system's error number for the replacement, 0 when it was done. A file there that
// may not be written in place is not replaced either.
int replaceFile(const fs::path& path, std::string_view bytes, bool followLink) {
    std::error_code error;
    fs::path target = path;
    if (followLink && fs::is_symlink(target, error)) {
        target = fs::canonical(target, error);
        if (error) return error.value();
    }
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return errno;
    // A device or a pipe is written into: renaming over it would put a plain file where
    // the device was.
    const fs::file_status kind = fs::status(target, error);
    if (!error && fs::exists(kind) && !fs::is_regular_file(kind) && !fs::is_directory(kind))
        return writeInPlace(target, bytes);
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    fs::path temporary;
    errno = 0;
    std::FILE* file = createUniqueFile(directory, target.filename().string(), temporary);
    if (!file) return errno ? errno : EIO;
    errno = 0;
    int failure = writeAndSync(file, bytes) ? 0 : (errno ? errno : EIO);
    fs::file_status old = fs::status(target, error);
    if (!failure && !error && fs::exists(old))
        fs::permissions(temporary, old.permissions(), fs::perm_options::replace, error);
    if (!failure) {
        fs::rename(temporary, target, error);
        if (error) failure = error.value();
    }
    if (failure) fs::remove(temporary, error);
    return failure;
}

// The bytes of a file, or nothing (with the system's error number) when it cannot be
// read whole; a directory is refused, as the system refuses to write one.
std::optional<std::string> readWholeFile(const std::string& path, int* systemError) {
    auto fail = [&](int error) -> std::optional<std::string> {
        if (systemError) *systemError = error;
        return std::nullopt;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(errno);
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return fail(EISDIR);
    }
    std::string bytes;
    if (info.st_size > 0) bytes.reserve(std::size_t(info.st_size));
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const int readError = std::ferror(file) ? (errno ? errno : EIO) : 0;
    std::fclose(file);
    if (readError) return fail(readError);
    return bytes;
}

// ---- autoloading ------------------------------------------------------------------------

// The file name for a procedure name: as written, lower-cased, with `?` as `+`.
std::string autoloadFileName(NodeRef name) {
    std::string text = wordText(name);
    for (char& c : text) {
        c = char(lowerChar((unsigned char)c));
        if (c == '?') c = '+';
    }
    return toUtf8(text);
}

std::set<NodeRef> autoloading; // symbols whose file is being loaded, against recursion

// Loads a file found for an undefined procedure or given at start-up. A file whose
// running ends in an error goes to the editor (when there is one) so it can be mended:
// a byte-for-byte copy in the edit file is what the editor runs again and reopens on.
void runFileForMending(const std::string& path, std::string text) {
    if (runLoadedText(std::move(text)) || !frontEnd) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string& copy = editorFilePath();
    if (!copy.empty() && replaceFileContents(copy, bytes.str()))
        frontEnd->editAfterFailedLoad(path);
}

bool tryAutoloadFile(const std::string& path) {
    if (path.size() >= 259) return false;
    std::optional<std::string> text = readSourceFile(path);
    if (!text) return false;
    runFileForMending(path, std::move(*text));
    return true;
}

NodeRef primLoad(NodeRef inputs) {
    NodeRef name = inputAt(inputs, 0);
    std::optional<std::string> text;
    int systemError = 0;
    if (namesFile(name)) {
        std::string path = formatToText(name);
        text = isClipboardName(path) ? clipboardTextForReading()
                                     : readSourceFile(toUtf8(path), &systemError);
    }
    if (!text) return raiseFileError(localise("Could not open file"), systemError);
    runLoadedText(std::move(*text), LineErrors::PassOut);
    return gUnbound;
}

} // namespace

WorkspaceFrontEnd* workspaceFrontEnd() {
    return frontEnd;
}
void setWorkspaceFrontEnd(WorkspaceFrontEnd* installed) {
    frontEnd = installed;
}
WaitCursor::WaitCursor() {
    if (frontEnd) frontEnd->showWaitCursor(true);
}
WaitCursor::~WaitCursor() {
    if (frontEnd) frontEnd->showWaitCursor(false);
}

std::optional<std::string> readSourceFile(const std::string& path, int* systemError) {
    std::optional<std::string> read = readWholeFile(path, systemError);
    if (!read) return std::nullopt;
    std::string bytes = std::move(*read);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3); // a byte-order mark
    bool lost = false;
    std::string text = sourceFromUtf8(bytes, &lost);
    if (lost) warnAboutLostCharacters();
    return text;
}

bool replaceFileContents(const std::string& path, std::string_view bytes, int* systemError) {
    const int failure = replaceFile(fs::path(path), bytes, path != editorFilePath());
    if (systemError) *systemError = failure;
    return failure == 0;
}

bool loadFileByPath(const std::string& path) {
    std::optional<std::string> text = readSourceFile(path);
    if (!text) {
        writeFormatted(commanderSink(), localise("Unable to open file: %t") + "\n", {},
                       {fromUtf8(path)});
        return false;
    }
    runFileForMending(path, std::move(*text));
    return true;
}

void loadProcedureFile(NodeRef name) {
    if (nodeType(name) != CaseWord || stringLength(writtenFormOf(name)) == 0) return;
    NodeRef symbol = symbolOf(name);
    if (autoloading.count(symbol)) return;
    autoloading.insert(symbol);
    const std::string file = autoloadFileName(name);
    tryAutoloadFile(file + ".lgo");
    if (procedureOf(name) == gUnbound)
        tryAutoloadFile((fs::path(libraryDirectory()) / file).string());
    autoloading.erase(symbol);
}

void setLibraryDirectory(const std::string& path) {
    libraryPath = path;
    libraryPathSet = true;
}

std::string libraryDirectory() {
    if (libraryPathSet) return libraryPath;
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    fs::path directory = error ? fs::current_path(error) : program.parent_path();
    return (directory / "logolib").string();
}

const std::string& editorFilePath() {
    static const std::string path = [] {
        std::error_code error;
        fs::path directory = fs::temp_directory_path(error);
        if (error) return std::string();
        return (directory / ("kestrel-edit-" + randomSuffix() + ".lgo")).string();
    }();
    return path;
}

bool reloadEditorFile(bool* failed, int* failedLine) {
    std::optional<std::string> text = readSourceFile(editorFilePath());
    if (!text) return false;
    // The text goes to the run; the copy only serves to count the lines before a failure.
    const std::string copy = failedLine ? *text : std::string();
    std::size_t lineStart = 0;
    const bool ok = runLoadedText(std::move(*text), LineErrors::Report, &lineStart);
    if (failed) *failed = !ok;
    if (failedLine)
        *failedLine =
            ok ? 0
               : int(std::count(copy.begin(),
                                copy.begin() + std::ptrdiff_t(std::min(lineStart, copy.size())),
                                '\n'));
    return true;
}

void registerWorkspacePrimitives() {
    registerWorkspaceDefinition();
    registerWorkspaceNames();
    registerWorkspaceListing();
    bindPrimitive("load", primLoad);
    gAutoloadHook = loadProcedureFile;
}

} // namespace kestrel
