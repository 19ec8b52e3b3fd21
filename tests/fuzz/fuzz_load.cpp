// `load` of workspace text: arbitrary bytes as a Logo source file, run line by line.
//
// The loaded lines really run, so every primitive that reaches outside the process
// (files, programs, devices, the network, waiting, ending the program) is replaced by
// one that does nothing, and each input is halted after a short time of processor time
// (on its own timer: libFuzzer's -timeout keeps the real-time one).
#include "core/host.h"
#include "core/interpreter.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "graphics/graphics_primitives.h"
#include "prims/primitives.h"
#include "prims/workspace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

kestrel::NodeRef doNothing(kestrel::NodeRef) {
    return kestrel::gUnbound;
}

constexpr const char* kOutsideWorld[] = {
    "bye",          "chdir",       "popdir",   "mkdir",          "rmdir",          "erasefile",
    "save",         "load",        "dribble",  "openwrite",      "openappend",     "openupdate",
    "bitsave",      "gifsave",     "shell",    "wait",           "edit",           "windowfileedit",
    "dllload",      "dllcall",     "sound",    "tone",           "playwave",       "mci",
    "midiopen",     "midimessage", "outport",  "outportb",       "portopen",       "netstartup",
    "netconnecton", "netaccepton", "settimer", "dialogfileopen", "dialogfilesave", "help",
    "winhelp",
};

// Says nothing and reads nothing: every console read is cancelled (but the input never
// ends, which would end the program at a pause).
class QuietHost final : public kestrel::Host {
  public:
    void writeCommander(std::string_view) override {}
    bool readConsoleLine(kestrel::ConsoleMode, std::string_view, std::string&) override {
        return false;
    }
    bool consoleAtEnd() override { return false; }
    void showMessageBox(std::string_view, std::string_view) override {}
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    [[noreturn]] void exitProgram(int status) override { std::_Exit(status); }
};

void haltAfterTime(int) {
    kestrel::gFlags.haltRequested = 1;
}

std::string inputPath;

bool setUp() {
    using namespace kestrel;
    static QuietHost quiet;
    setHost(&quiet);
    registerPrimitiveLibraries();
    registerGraphicsPrimitives();
    for (const char* name : kOutsideWorld)
        bindPrimitive(name, doNothing);
    initInterpreter({});
    std::signal(SIGVTALRM, haltAfterTime);
    inputPath = "/tmp/kestrel-fuzz-load-" + std::to_string(::getpid()) + ".lgo";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = setUp();
    (void)ready;
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    kestrel::gFlags.haltRequested = 0;
    itimerval limit{};
    // After the first halt, every later line of the file is halted soon too.
    limit.it_value.tv_usec = 200000;
    limit.it_interval.tv_usec = 20000;
    setitimer(ITIMER_VIRTUAL, &limit, nullptr);
    kestrel::loadFileByPath(inputPath);
    limit = {};
    setitimer(ITIMER_VIRTUAL, &limit, nullptr);
    kestrel::gFlags.haltRequested = 0;
    return 0;
}
