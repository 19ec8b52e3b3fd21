// A libFuzzer target over one line of console input: the bytes are standard input of the
// console front end, whose first line runs as a typed line; the lines after it answer
// whatever that line reads from the console (readlist, the lines of `to`, pause).
//
// Each input runs in an interpreter of its own, set up and torn down around it, so that a
// finding reproduces from its input alone. Primitives that reach outside the process
// (running programs, writing, moving or deleting files) are refused, so that the fuzzer
// can do no harm; waits are cut short. The end of the program (a fatal error, `throw
// "system`) returns to the harness instead of ending the process.
#include "core/errors.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "graphics/graphics_primitives.h"
#include "prims/primitives.h"
#include "prims/streams.h"
#include "ui/console_host.h"

#include "core/evaluator.h"

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace kestrel {
namespace {

std::jmp_buf programEnded;

// The console front end's reading of standard input, with output discarded.
class FuzzHost final : public Host {
  public:
    explicit FuzzHost(std::FILE* input) : console_(input) {}
    void writeCommander(std::string_view) override {}
    bool readConsoleLine(ConsoleMode, std::string_view, std::string& line) override {
        return console_.nextInputLine(line);
    }
    bool consoleAtEnd() override { return console_.consoleAtEnd(); }
    void showMessageBox(std::string_view, std::string_view) override {}
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(std::string_view text) override { clipboard_ = text; }
    [[noreturn]] void exitProgram(int) override { std::longjmp(programEnded, 1); }
    bool nextTypedLine(std::string& line) { return console_.nextInputLine(line); }

  private:
    ConsoleHost console_;
    std::string clipboard_;
};

NodeRef refuse(NodeRef) {
    return raiseError(ErrorKind::FileSystemError, makeString("refused while fuzzing"));
}

NodeRef noWait(NodeRef) {
    return gUnbound;
}

void registerPrimitivesForFuzzing() {
    registerPrimitiveLibraries();
    registerGraphicsPrimitives();
    for (const char* name :
         {"shell", "erasefile", "erf", "save", "dribble", "openwrite", "openappend", "openupdate",
          "mkdir", "rmdir", "chdir", "popdir", "bitsave", "gifsave", "edit", "ed", "edall", "bye"})
        bindPrimitive(name, refuse);
    bindPrimitive("wait", noWait);
}

// A line that runs on (forever, deep recursion) is halted as the user would halt it, after
// a second of processor time; libFuzzer keeps the real-time alarm for its own timeout.
void haltOnTimer(int) {
    gFlags.haltRequested = 1;
}

void haltAfterCpuTime() {
    gFlags = RuntimeFlags{};
    std::signal(SIGVTALRM, haltOnTimer);
    itimerval timer{};
    timer.it_value.tv_sec = 1;
    timer.it_interval.tv_usec = 100000; // again, should the first halt be spent
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

void stopCpuTimer() {
    itimerval off{};
    setitimer(ITIMER_VIRTUAL, &off, nullptr);
}

// Standard input from the fuzzer's bytes, through a pipe as the console reads it.
std::FILE* inputFrom(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (pipe(ends) != 0) return nullptr;
    const bool written = write(ends[1], data, size) == ssize_t(size);
    close(ends[1]);
    if (!written) {
        close(ends[0]);
        return nullptr;
    }
    return fdopen(ends[0], "r");
}

} // namespace
} // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    if (size > 60000) return -1; // a pipe holds 64 kB without a reader
    std::FILE* input = inputFrom(data, size);
    if (!input) return -1;
    static bool registered = false;
    if (!registered) {
        registerPrimitivesForFuzzing();
        registered = true;
    }
    {
        FuzzHost fuzzHost(input);
        setHost(&fuzzHost);
        InterpreterOptions options;
        options.segmentLimit = 4000; // 4 million nodes: runaway data ends as "Out of memory"
        initInterpreter(options);
        if (setjmp(programEnded) == 0) {
            haltAfterCpuTime();
            std::string line;
            if (fuzzHost.nextTypedLine(line)) runTopLevelLine(line);
        }
        stopCpuTimer();
        resetStreams();
        shutdownInterpreter();
        setHost(nullptr);
    }
    std::fclose(input);
    return 0;
}
