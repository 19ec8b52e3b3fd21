// The start-up and shutdown sequence both front ends share.
//
// A run goes: prepareProgram (install the host, register every layer's primitives,
// build the interpreter, size the drawing surface) → the start-up steps (the script
// beside the program, `-P`, the files named on the command line) → the front end's own
// loop → finishProgram (close the devices, flush the streams, write `--picture`, free
// the interpreter). The console front end runs the start-up steps before its first
// line, the desktop program at its first idle moment, once its windows exist.
//
// Layers above the primitive libraries join through modules: each registers its
// primitives before the interpreter is built and finishes its work, in the order of
// registration, when the run ends. The graphics and devices layers are registered here;
// a front end may add its own modules (Logo-built windows) before prepareProgram.
#pragma once

#include "ui/program_options.h"

#include <cstddef>

namespace kestrel {

class Host;

struct ProgramModule {
    void (*registerPrimitives)() = nullptr; // binds the module's primitives
    void (*finish)() = nullptr;             // closes what the module holds open
    void (*halt)() = nullptr;               // what the Halt button stops (the Logo timers)
};

// Adds a module; only before prepareProgram.
void addProgramModule(ProgramModule module);

// The Halt button's work beyond the halt request: each module's halt step.
void haltModules();

// Installs the host and builds everything the first line needs.
void prepareProgram(const ProgramOptions& options, Host& host);

// The answer of the information options (--list-unbuilt, --list-aliases, --dump-texts),
// which print and end instead of running; -1 when none was given.
int answerInformationRequest(const ProgramOptions& options);

// The start-up steps, in order; each runs once. A `bye` ends the sequence early.
class StartupSteps {
  public:
    // quietWhenMissing: a missing start-up script says nothing (the console mode).
    StartupSteps(const ProgramOptions& options, bool quietWhenMissing)
        : options_(options), quietWhenMissing_(quietWhenMissing) {}
    // Runs the steps not run yet; true when a `bye` asked the program to end.
    bool runRemaining();
    bool done() const { return next_ == Step::Done; }

  private:
    // Perspective mode first, so that the start-up script already draws in it.
    enum class Step { Perspective, Script, Files, Done };
    const ProgramOptions& options_;
    bool quietWhenMissing_;
    Step next_ = Step::Perspective;
    std::size_t nextFile_ = 0;
};

// Ends the run: modules finished, streams closed, the picture written, tables freed;
// false when `--picture` was given and the picture could not be written.
bool finishProgram(const ProgramOptions& options);

} // namespace kestrel
