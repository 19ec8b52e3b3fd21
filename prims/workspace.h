// The workspace: the procedures, variables and property lists the user has defined, all
// attached to symbols, and the Logo source files they are saved to and loaded from.
//
// A user procedure is the record [text sourceLines min default max] (see
// procedureFromText); its parsed body hangs on the text and is discarded before the
// record is replaced or erased. `to` takes the lines of a definition from the current
// definition source: the file being loaded, or else the console (the commander's small
// editor, or standard input in console mode).
//
// Source files are UTF-8 outside and the build's code page inside; `save` and the
// editor's file are written whole or not at all (a temporary file beside the target,
// renamed over it in one step), so a failed write never leaves a truncated file where a
// good one stood.
#pragma once

#include "core/node.h"
#include "core/printer.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class DefinitionSource {
  public:
    virtual ~DefinitionSource() = default;
    // The next line of a definition as typed, or nothing at the end of the source (with
    // an error raised when the reading was cancelled or went wrong).
    virtual std::optional<NodeRef> nextLine(NodeRef procedureName) = 0;
};

// Makes the source `to` reads from while it lives (sources nest).
class ScopedDefinitionSource {
  public:
    explicit ScopedDefinitionSource(DefinitionSource* source);
    ~ScopedDefinitionSource();

  private:
    DefinitionSource* previous_;
};

// ---- definitions --------------------------------------------------------------------

// A procedure name: any word that is not a number (error kind 7 with retry otherwise).
// Returns its CaseWord, or Unbound when a throw began.
NodeRef readProcedureName(NodeRef value);
// True while the variable redefp is true: primitives may then be redefined and erased.
bool primitivesMayChange();
// Checks a formal-input list in define form; raises error kind 4 naming the first item
// out of place and returns false.
bool checkFormals(NodeRef formals);
// Defines a procedure from its text ([formals] line ...) and, for `to`, the lines as typed.
bool defineProcedure(NodeRef name, NodeRef text, NodeRef sourceLines, bool macro);
// Drops the parsed body of a user procedure record.
void discardParsedBody(NodeRef record);
// The definition as lines ([to name :inputs...] line ... end), built once and cached.
NodeRef fullTextOf(NodeRef name, NodeRef record);

// ---- listing ------------------------------------------------------------------------

enum class ListingMode { Full, Titles, Editor };
// Writes the definitions of a contents list in the workspace file format; false (with
// the error raised) at the first name that cannot be listed.
bool listDefinitions(OutputSink& out, NodeRef contents, ListingMode mode);
// Splits a contents list into its three lists; raises error kind 4 naming the whole
// input when it is malformed.
bool splitContentsList(NodeRef contents, NodeRef& procedures, NodeRef& variables,
                       NodeRef& propertyLists);
// [procedures variables propertylists] of everything not buried, each sorted (floating).
NodeRef workspaceContents();

// How a value went into a listing line (see workspace_values.cpp).
enum class SavedForm { Written, Unwritable, Stopped, OutOfMemory };
// Appends a value as a Make or Pprop line holds it: whole, however deep, and so that
// loading the line gives an equal value (numbers bare, words quoted unless they read back
// as the same number). Anything but Written leaves out as it was.
SavedForm appendSavedValue(std::string& out, NodeRef value);
// Appends the elements of a list the same way, without its outer brackets (a line of a
// procedure's text).
SavedForm appendSavedContents(std::string& out, NodeRef list);
// Appends a name as a quoted word that loads back as the same name.
SavedForm appendSavedName(std::string& out, NodeRef name);

// ---- files --------------------------------------------------------------------------

// Writes the whole workspace to the file (a path in the code page) as `save` does, and
// clears the modified flag; false with the file error raised when it cannot be written.
bool writeWorkspaceFile(const std::string& path);

// Runs a Logo source file line by line as `load` does; false when it cannot be opened
// (after printing "Unable to open file: ..."). The path is UTF-8 as the system names it.
bool loadFileByPath(const std::string& path);
// The text of a file in the build's code page, or nothing when it cannot be read (a
// directory cannot); systemError, when given, then holds the system's error number.
std::optional<std::string> readSourceFile(const std::string& path, int* systemError = nullptr);
// Replaces the file with the bytes in one step; false, with the old file untouched and
// nothing left behind, when that cannot be done (systemError, when given, then holds the
// system's error number). A file that may not be written in place is not replaced.
bool replaceFileContents(const std::string& path, std::string_view bytes,
                         int* systemError = nullptr);

// The autoload step of procedure lookup: NAME.lgo from the current directory, then NAME
// from the library directory. Installed as the parser's autoload hook.
void loadProcedureFile(NodeRef caseWord);
// The library directory (UTF-8); by default `logolib` beside the program.
void setLibraryDirectory(const std::string& path);
std::string libraryDirectory();

// The editor's exchange file, in the system's temporary directory, private to this run.
const std::string& editorFilePath();
// Runs the editor's file as `load` does, up to the first line that ends in an error;
// false when it cannot be opened. failed, when given, tells whether a line failed, and
// failedLine the number (from 0) of the text line where the failed line began.
bool reloadEditorFile(bool* failed = nullptr, int* failedLine = nullptr);
// Erases the procedures, variables and property lists of a contents list as `erase`
// does; false with the error raised when the list is malformed or names a primitive.
bool eraseContents(NodeRef contents);

void registerWorkspacePrimitives();

} // namespace kestrel
