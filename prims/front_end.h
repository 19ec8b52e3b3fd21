// What the workspace and file primitives ask of the front end beyond the core's Host:
// the procedure editor, the commander's history and the wait cursor.
//
// The desktop program installs an implementation; the console front end installs none,
// and then there is no editor (`edit` writes its file and says so), no history to clear
// and no cursor to change. Paths cross this interface in UTF-8, as the system names them.
#pragma once

#include <string>

namespace kestrel {

class WorkspaceFrontEnd {
  public:
    virtual ~WorkspaceFrontEnd() = default;
    // True while an editor window holds a workspace edit.
    virtual bool editorIsOpen() { return false; }
    // Opens the editor on the workspace edit file; when the user accepts, the front end
    // writes the text back to the same path and calls reloadEditorFile. afterFailedLoad
    // marks a copy of a file whose loading ended in an error.
    virtual void openEditor(const std::string& path, bool afterFailedLoad) = 0;
    // Opens an editor on an ordinary file (windowfileedit): accepting writes the text back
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
