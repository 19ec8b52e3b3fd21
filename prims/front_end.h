// What the workspace and file primitives ask of the front end beyond the core's Host:
// the procedure editor, the commander's history and the wait cursor.
//
// The desktop program installs an implementation; the console front end installs none,
// and then there is no editor (`edit` writes its file and says so), no history to clear
// and no cursor to change. Paths cross this interface in UTF-8, as the system names them.
#pragma once

#include "core/node.h"

#include <string>

namespace kestrel {

class WorkspaceFrontEnd {
  public:
    virtual ~WorkspaceFrontEnd() = default;
    // True while an editor window is open.
    virtual bool editorIsOpen() { return false; }
    // When only one edit session may run and one is running, brings its editor to the
    // front and returns true; `edit` then does nothing more.
    virtual bool bringEditSessionForward() { return false; }
    // Opens the editor on the workspace edit file, for the names `edit` was given (a
    // contents list, which the editor holds while it lives). The editor has read the file
    // when this returns, and the caller deletes it. When the editor closes with its text
    // saved, the front end writes the text back to the same path, runs it with
    // reloadEditorFile, and, when nothing failed, erases the names and runs it again.
    virtual void openEditor(const std::string& path, NodeRef names) = 0;
    // Loading the file ended in an error, and its bytes are copied to the edit file: the
    // front end runs the copy again as a closed editor would, and offers to edit it.
    virtual void editAfterFailedLoad(const std::string& path) { (void)path; }
    // Opens an editor on an ordinary file (windowfileedit): saving writes the text back
    // to the file and runs nothing; when that editor window goes, the front end calls
    // fileEditorClosed.
    virtual void openFileEditor(const std::string& path) { (void)path; }
    virtual void clearCommanderHistory() {}
    virtual void showWaitCursor(bool shown) { (void)shown; }
};

// Queues the callback that the last windowfileedit gave, as a callback of kind 3, and
// runs the queue.
void fileEditorClosed();

// Null when the front end has none (console mode).
WorkspaceFrontEnd* workspaceFrontEnd();
void setWorkspaceFrontEnd(WorkspaceFrontEnd* frontEnd);

// Shows the wait cursor while it lives.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace kestrel
