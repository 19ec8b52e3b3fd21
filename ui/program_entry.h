// Where each program starts: the console mode, or the desktop program.
//
// The windows live in a program of their own beside each program (its name with
// "-desktop" added), so that the console mode never loads the window system's
// libraries and starts in a few milliseconds. With --console, a bad option value or no
// display, the program runs the console mode itself (saying so on standard error when
// no display could be had); otherwise it becomes the desktop program, with the same
// arguments, and runs the console mode only when that cannot be started.
#pragma once

#include <filesystem>

namespace kestrel {

int runProgram(int argc, char** argv);

// True when the environment names a display the desktop program can open.
bool displayAvailable();

// The desktop program beside this one.
std::filesystem::path desktopProgramPath();

} // namespace kestrel
