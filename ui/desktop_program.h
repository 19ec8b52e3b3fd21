// The desktop program's start and its one event loop.
//
// Start-up: parse the command line; hand over to a running copy when one takes the request (end
// with status 1); make the application object, size the drawing surface (fit mode
// included), build the interpreter and the main frame, and run the loop.
//
// Idle step, whenever the loop is about to wait and no program is running and no modal
// dialog is open: a pending close request goes to the main frame's close check; the
// start-up steps run once (script, -P, the named file) into the commander; the callback
// queue is drained. The work runs in a posted call, never inside the wait itself.
#pragma once

#include "ui/program_options.h"

#include <memory>

namespace kestrel {

class DesktopHost;
class MainFrame;

// The main frame shown, with the host wired to it and the idle step running, for as
// long as it lives; the interpreter is prepared (prepareProgram) before it is made.
class DesktopSession {
  public:
    DesktopSession(DesktopHost& host, const ProgramOptions& options);
    ~DesktopSession();
    MainFrame& frame();

  private:
    struct Parts;
    DesktopHost& host_;
    std::unique_ptr<Parts> parts_;
};

// The desktop program's entry point (the window program beside each program, which
// the program starts when it has a display); returns the exit status.
int runDesktopProgram(int argc, char** argv);

} // namespace kestrel
