// The interpreter's one interface to its surroundings.
//
// The interpreter never talks to a window, a terminal or the system clipboard itself;
// it asks the host, which the desktop program and the console front end implement (and
// tests replace). Every text crossing this interface is in the build's code page; the
// host converts at its own boundary.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// What a console read is for; each has its own prompt and Cancel behaviour.
enum class ConsoleMode { Input = 0, Procedure = 1, List = 2, Pause = 3 };

class Host {
  public:
    virtual ~Host() = default;
    // Output to the commander (history or standard output): any text, newlines included.
    virtual void writeCommander(std::string_view text) = 0;
    // One line from the user; false on Cancel or at end of input.
    virtual bool readConsoleLine(ConsoleMode mode, std::string_view prompt, std::string& line) = 0;
    // True once console input has reached its end (console mode only).
    virtual bool consoleAtEnd() { return false; }
    // Lets waiting window messages run.
    virtual void pumpMessages() {}
    virtual void showMessageBox(std::string_view caption, std::string_view text) = 0;
    // The single-step box: true for OK, false for Cancel.
    virtual bool confirmStep(std::string_view caption, std::string_view text) = 0;
    // The commander's Halt command (posted; takes effect at the next check).
    virtual void requestHalt() = 0;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;
    // The commander docked below the screen (`splitscreen`) or floating in a window of
    // its own (`textscreen`, `fullscreen`); nothing without a window.
    virtual void setCommanderDocked(bool docked) { (void)docked; }
    // Ends the program at once with the status (output flushed first); for the fatal
    // error kinds, which leave nothing that could still run.
    [[noreturn]] virtual void exitProgram(int status) = 0;
    // Ends the run with the status once control is back in the front end's loop, without
    // the exit check (a throw of the tag "system"); nothing else runs meanwhile.
    virtual void endRun(int status) { exitProgram(status); }
};

Host& host();
void setHost(Host* host);

} // namespace kestrel
