// Listing the workspace in its file format: `po`, `pot`, `save`, and the file `edit`
// hands to the editor.
//
// The format: each procedure as its lines (as typed for `to`, from its full text for
// `define`) followed by an empty line; then a Make line for each variable; then a Pprop
// line for each property. The printer's read-back mode is on throughout, so the file
// reads back to the same values.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/events.h"
#include "prims/front_end.h"
#include "prims/readers.h"
#include "prims/streams.h"
#include "prims/workspace.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

namespace kestrel {

namespace {

// Collects the listing of `save` and `edit` before it goes to its file in one piece.
class StringSink final : public OutputSink {
  public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

class ReadableMode {
  public:
    ReadableMode() : saved_(gReadableMode) { gReadableMode = true; }
    ~ReadableMode() { gReadableMode = saved_; }
    ReadableMode(const ReadableMode&) = delete;
    ReadableMode& operator=(const ReadableMode&) = delete;

  private:
    bool saved_;
};

class YieldingOff {
  public:
    YieldingOff() : saved_(gFlags.yieldEnabled) { gFlags.yieldEnabled = false; }
    ~YieldingOff() { gFlags.yieldEnabled = saved_; }
    YieldingOff(const YieldingOff&) = delete;
    YieldingOff& operator=(const YieldingOff&) = delete;

  private:
    bool saved_;
};

// The word that starts a listing line: the localised form of "Make", "Pprop" or "Plist".
// Where the table has no form of its own for the capitalised key, the primitive's alias
// is used, since it reads back as the same primitive.
std::string listingWord(std::string_view capitalised, std::string_view primitive) {
    if (const std::string* own = localisedAlias(capitalised)) return *own;
    if (const std::string* alias = localisedAlias(primitive)) return *alias;
    return std::string(capitalised);
}

// A line as typed, with each protected character written back as backslash + character.
std::string typedLine(NodeRef line) {
    std::string text(stringView(line));
    if (!(nodeType(line) & FlagEscaped)) return text;
    std::string out;
    for (char c : text) {
        if (isProtected((unsigned char)c)) {
            out += '\\';
            out += unprotectChar(c);
        } else {
            out += c;
        }
    }
    return out;
}

bool refuseSavedForm(SavedForm form, NodeRef name);

// Writes a procedure's lines; false (with the error raised) when a line of a procedure
// made by `define` cannot be written so that it loads back.
bool writeProcedure(OutputSink& out, NodeRef name, NodeRef record, ListingMode mode) {
    NodeRef lines = first(rest(record));
    const bool typed = lines && isString(first(lines));
    if (!lines) lines = fullTextOf(name, record);
    std::string text;
    for (NodeRef p = lines; isPairList(p); p = rest(p)) {
        NodeRef line = first(p);
        if (typed && isString(line)) {
            text += typedLine(line);
        } else if (isList(line)) {
            if (!refuseSavedForm(appendSavedContents(text, line), name)) return false;
        } else {
            appendPrintForm(text, line);
        }
        text += '\n';
        if (mode == ListingMode::Titles) break;
    }
    if (mode != ListingMode::Titles) text += '\n';
    out.write(text);
    return true;
}

bool listProcedures(OutputSink& out, NodeRef names, ListingMode mode) {
    for (NodeRef p = names; isPairList(p); p = rest(p)) {
        if (!(nodeType(first(p)) & FlagWord)) {
            raiseError(ErrorKind::BadInput, first(p));
            return false;
        }
        NodeRef name = intern(first(p));
        NodeRef procedure = procedureOf(name);
        if (procedure == gUnbound && mode == ListingMode::Editor) {
            const std::string to = wordText(gWords.to.preferred());
            const std::string end = wordText(gWords.end.preferred());
            writeFormatted(out, "%t %p\n%t\n\n", {name}, {to, end});
        } else if (procedure == gUnbound) {
            raiseError(ErrorKind::DontKnowHowSpecial, name);
            return false;
        } else if (!isUserProcedure(procedure)) {
            raiseError(ErrorKind::IsPrimitive, name);
            return false;
        } else if (!writeProcedure(out, name, procedure, mode)) {
            return false;
        }
        if (checkStop(false)) return false;
    }
    return true;
}

// Raises the error for a value that did not go into the listing; false.
bool refuseSavedForm(SavedForm form, NodeRef name) {
    switch (form) {
    case SavedForm::Written: return true;
    case SavedForm::Stopped: return false; // the stop or throw reports itself
    case SavedForm::OutOfMemory: raiseError(ErrorKind::OutOfMemory, kNil); return false;
    case SavedForm::Unwritable:
        raiseError(
            ErrorKind::FileSystemError,
            makeString(formatText(localise("%s holds a value that cannot be saved"), {name})));
        return false;
    }
    return false;
}

// Appends the pieces of a listing line; false (with the error raised) when one cannot be
// written so that it loads back, naming the variable or property list it belongs to.
bool appendSavedPieces(std::string& text, NodeRef owner, std::initializer_list<NodeRef> values) {
    SavedForm form = appendSavedName(text, owner);
    for (NodeRef value : values) {
        if (form != SavedForm::Written) break;
        text += ' ';
        form = appendSavedValue(text, value);
    }
    return refuseSavedForm(form, owner);
}

bool listVariables(OutputSink& out, NodeRef names, ListingMode mode) {
    const std::string make = listingWord("Make", "make");
    for (NodeRef p = names; isPairList(p); p = rest(p)) {
        if (!(nodeType(first(p)) & FlagWord)) {
            raiseError(ErrorKind::BadInput, first(p));
            return false;
        }
        NodeRef name = intern(first(p));
        NodeRef value = valueOf(name);
        if (value == gUnbound) {
            if (mode == ListingMode::Editor) continue;
            freeIfUnreferenced(raiseError(ErrorKind::NoValue, name));
            return false;
        }
        std::string text = make + " ";
        if (!appendSavedPieces(text, name, {value})) return false;
        text += '\n';
        out.write(text);
        if (checkStop(false)) return false;
    }
    return true;
}

bool listPropertyLists(OutputSink& out, NodeRef names, ListingMode mode) {
    const std::string pprop = listingWord("Pprop", "pprop");
    const std::string plist = listingWord("Plist", "plist");
    for (NodeRef p = names; isPairList(p); p = rest(p)) {
        if (!(nodeType(first(p)) & FlagWord)) {
            raiseError(ErrorKind::BadInput, first(p));
            return false;
        }
        NodeRef name = intern(first(p));
        NodeRef properties = plistOf(name);
        std::string text;
        if (mode == ListingMode::Titles && properties) {
            text = plist + " \"";
            appendShowForm(text, name);
            text += " = ";
            appendShowForm(text, properties);
            text += '\n';
        } else if (mode != ListingMode::Titles) {
            // Last pair first: loading puts each pair at the front of the list, so the
            // list loads back in the order it had.
            std::vector<NodeRef> pairs;
            for (NodeRef q = properties; isPairList(q) && isPairList(rest(q)); q = rest(rest(q)))
                pairs.push_back(q);
            for (auto q = pairs.rbegin(); q != pairs.rend(); ++q) {
                text += pprop + " ";
                if (!appendSavedPieces(text, name, {first(*q), first(rest(*q))})) return false;
                text += '\n';
            }
        }
        out.write(text);
        if (checkStop(false)) return false;
    }
    return true;
}

NodeRef listContentsOf(NodeRef inputs, ListingMode mode) {
    WaitCursor wait;
    listDefinitions(currentWriter(), inputAt(inputs, 0), mode);
    return gUnbound;
}

NodeRef primPo(NodeRef inputs) {
    return listContentsOf(inputs, ListingMode::Full);
}
NodeRef primPot(NodeRef inputs) {
    return listContentsOf(inputs, ListingMode::Titles);
}

NodeRef fileError(std::string_view english) {
    return raiseError(ErrorKind::FileSystemError, makeString(localise(english)));
}

void warnOfOpenEditor() {
    WorkspaceFrontEnd* frontEnd = workspaceFrontEnd();
    if (!frontEnd || !frontEnd->editorIsOpen()) return;
    host().showMessageBox(localise("Information"),
                          localise("Did you know you have an edit session running?\n\nAny "
                                   "changes in this edit session are not being saved."));
}

NodeRef primSave(NodeRef inputs) {
    NodeRef name = readWord(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    addRef(name);
    warnOfOpenEditor();
    writeFormatted(commanderSink(), "%p\n", {name});
    const std::string path = formatToText(name);
    dropRef(name);
    writeWorkspaceFile(path);
    return gUnbound;
}

NodeRef primEdit(NodeRef inputs) {
    WorkspaceFrontEnd* frontEnd = workspaceFrontEnd();
    if (frontEnd && frontEnd->bringEditSessionForward()) return gUnbound;
    StringSink listing;
    {
        YieldingOff noYield;
        WaitCursor wait;
        NodeRef contents = inputAt(inputs, 0);
        if (contents != gUnbound && !listDefinitions(listing, contents, ListingMode::Editor))
            return gUnbound;
    }
    const std::string& path = editorFilePath();
    if (path.empty() || !replaceFileContents(path, toUtf8(listing.text())))
        return fileError("Could not create editor file");
    if (!frontEnd) {
        host().showMessageBox(localise("Information"),
                              formatText(localise("No editor is available in console mode. The "
                                                  "definitions to edit were written to %t"),
                                         {}, {fromUtf8(path)}));
        return gUnbound;
    }
    NodeRef names = inputAt(inputs, 0);
    frontEnd->openEditor(path, names == gUnbound ? kNil : names);
    std::remove(path.c_str()); // the editor holds the text now; its save writes it again
    gFlags.workspaceModified = true;
    return gUnbound;
}

// One for the whole program; a later windowfileedit replaces it.
std::string& fileEditorCallback() {
    static std::string callback;
    return callback;
}

// windowfileedit file callback: the editor opens on an ordinary file, written first with
// one empty line when it is missing or empty.
NodeRef primWindowfileedit(NodeRef inputs) {
    NodeRef name = inputAt(inputs, 0);
    if (!namesFile(name)) return raiseFileError(localise("Could not open file"));
    const std::string path = toUtf8(formatToText(name));
    int systemError = 0;
    const std::optional<std::string> text = readSourceFile(path, &systemError);
    if (!text && systemError != ENOENT)
        return raiseFileError(localise("Could not open file"), systemError);
    if ((!text || text->empty()) && !replaceFileContents(path, "\n"))
        return raiseFileError(localise("Could not open file"), errno);
    fileEditorCallback() = formatToText(inputAt(inputs, 1));
    WorkspaceFrontEnd* frontEnd = workspaceFrontEnd();
    if (!frontEnd) {
        host().showMessageBox(localise("Information"),
                              formatText(localise("No editor is available in console mode. The "
                                                  "file to edit is %t"),
                                         {}, {fromUtf8(path)}));
        return gUnbound;
    }
    frontEnd->openFileEditor(path);
    return gUnbound;
}

} // namespace

void fileEditorClosed() {
    // Queued and drained at once, as a window event's callback is.
    enqueueCallback(CallKind::Callback, fileEditorCallback());
    drainCallQueue();
}

bool writeWorkspaceFile(const std::string& path) {
    // The clipboard opens only for plain writing, not for a workspace.
    if (isClipboardName(path)) {
        fileError("Could not open file");
        return false;
    }
    StringSink listing;
    {
        YieldingOff noYield;
        WaitCursor wait;
        NodeRef contents = workspaceContents();
        addRef(contents);
        bool listed = listDefinitions(listing, contents, ListingMode::Full);
        dropRef(contents);
        if (!listed) return false;
    }
    int systemError = 0;
    if (!replaceFileContents(toUtf8(path), toUtf8(listing.text()), &systemError)) {
        raiseFileError(localise("Could not open file"), systemError);
        return false;
    }
    gFlags.workspaceModified = false;
    return true;
}

bool listDefinitions(OutputSink& out, NodeRef contents, ListingMode mode) {
    NodeRef procedures, variables, propertyLists;
    if (!splitContentsList(contents, procedures, variables, propertyLists)) return false;
    addRef(procedures);
    addRef(variables);
    addRef(propertyLists);
    bool ok;
    {
        ReadableMode readable;
        ok = listProcedures(out, procedures, mode) && listVariables(out, variables, mode) &&
             listPropertyLists(out, propertyLists, mode);
    }
    dropRef(procedures);
    dropRef(variables);
    dropRef(propertyLists);
    return ok;
}

void registerWorkspaceListing() {
    bindPrimitive("po", primPo);
    bindPrimitive("pot", primPot);
    bindPrimitive("save", primSave);
    bindPrimitive("edit", primEdit);
    bindPrimitive("windowfileedit", primWindowfileedit);
    bindPrimitive("ed", primEdit);
}

} // namespace kestrel
