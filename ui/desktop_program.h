// The desktop program's start and its one event loop.
//
// Start-up: parse the command line; with --console, or without a display, run the
// console mode instead; hand over to a running copy when one takes the request (end
// with status 1); make the application object, size the drawing surface (fit mode
// included), build the interpreter and the main frame, and run the loop.
//
// Idle step, whenever the loop is about to wait and no program is running and no modal
// dialog is open: a pending close request goes to the main frame's close check; the
// start-up steps run once (script, -P, the named file) into the commander; the callback
// queue is drained. The work runs in a posted call, never inside the wait itself.
#pragma once

namespace kestrel {

// The program's entry point; returns the exit status.
int runProgram(int argc, char** argv);

// True when the environment names a display the desktop program can open.
bool displayAvailable();

} // namespace kestrel
