#include "ui/console_host.h"

#include "core/codepage.h"
#include "core/interpreter.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "devices/device_primitives.h"
#include "devices/event_loop.h"
#include "graphics/graphics_primitives.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"
#include "prims/primitives.h"
#include "prims/streams.h"
#include "prims/workspace.h"
#include "ui/program_options.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace kestrel {

namespace {

volatile std::sig_atomic_t idleInterrupts = 0;

// An interrupt halts a running program; two while nothing runs end the program.
void onInterrupt(int) {
    if (gFlags.logoBusyCount > 0) {
        gFlags.haltRequested = 1;
        idleInterrupts = 0;
        return;
    }
    idleInterrupts = idleInterrupts + 1;
    if (idleInterrupts >= 2) _exit(130);
}

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void configureGraphicsFrom(const ProgramOptions& options) {
    graphics::GraphicsOptions graphicsOptions;
    if (options.screenWidth > 0) graphicsOptions.width = options.screenWidth;
    if (options.screenHeight > 0) graphicsOptions.height = options.screenHeight;
    graphicsOptions.expertMode = options.expertMode;
    graphics::configureGraphics(graphicsOptions);
}

std::string commandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += fromUtf8(argv[i]);
    }
    return text;
}

// Key files hold one text per line, a newline written as \n and a backslash as \\, so
// that texts of several lines still take one line each.
std::string unescapedLine(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i];
        } else {
            text += line[i];
        }
    }
    return text;
}

std::string escapedLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    return line;
}

// Prints the build's own text for each key of the file, one line each, or an empty line
// where the table has none (where the program falls back to the English), so that tests
// can check the table the program actually holds.
int dumpTexts(const std::string& keyFile) {
    std::ifstream keys(keyFile);
    if (!keys) {
        std::fprintf(stderr, "--dump-texts: cannot read %s\n", keyFile.c_str());
        return 1;
    }
    std::string line;
    while (std::getline(keys, line)) {
        const std::string* text = localisedAlias(fromUtf8(unescapedLine(line)));
        std::printf("%s\n", text ? escapedLine(toUtf8(*text)).c_str() : "");
    }
    return 0;
}

} // namespace

void ConsoleHost::writeCommander(std::string_view text) {
    std::string out = toUtf8(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// While a program runs, a halt must end a read that waits for input: the wait is a
// ppoll that lets the interrupt in only while it sleeps, so none slips in between the
// test of the flag and the sleep. False when a halt was requested.
bool ConsoleHost::waitForInput() {
    if (gFlags.logoBusyCount <= 0) return true; // between lines a read just waits
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    bool ready = false;
    while (!gFlags.haltRequested) {
        pollfd input{inputDescriptor_, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            ready = true;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

int ConsoleHost::nextInputByte() {
    while (bufferPosition_ >= buffer_.size()) {
        if (!waitForInput()) return kHalted;
        char chunk[4096];
        const ssize_t n = read(inputDescriptor_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return EOF;
        buffer_.assign(chunk, std::size_t(n));
        bufferPosition_ = 0;
    }
    return (unsigned char)buffer_[bufferPosition_++];
}

bool ConsoleHost::nextInputLine(std::string& line) {
    halted_ = false;
    if (atEnd_) return false;
    std::string raw;
    int c;
    bool any = false;
    while ((c = nextInputByte()) >= 0) {
        any = true;
        if (c == '\n') break;
        raw += char(c);
    }
    if (c == kHalted) {
        halted_ = true; // what was typed of the line goes with the halted read
        return false;
    }
    if (!any) {
        atEnd_ = true;
        return false;
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // A byte-order mark before the first line is the editor's, not the user's.
    if (firstLine_ && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
    firstLine_ = false;
    bool lost = false;
    line = sourceFromUtf8(raw, &lost);
    if (lost && !warnedLoss_) {
        warnedLoss_ = true;
        std::string warning = localise("Some characters cannot be shown in this program's "
                                       "character set and were replaced by ?");
        std::fprintf(stderr, "%s\n", toUtf8(warning).c_str());
    }
    return true;
}

void ConsoleHost::pumpMessages() {
    if (haltPosted_) {
        haltPosted_ = false;
        if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    }
    devices::pumpDeviceEvents();
}

bool ConsoleHost::readConsoleLine(ConsoleMode, std::string_view, std::string& line) {
    return nextInputLine(line);
}

void ConsoleHost::showMessageBox(std::string_view caption, std::string_view text) {
    std::fprintf(stderr, "%s: %s\n", toUtf8(caption).c_str(), toUtf8(text).c_str());
}

bool ConsoleHost::confirmStep(std::string_view caption, std::string_view text) {
    showMessageBox(caption, text);
    return true;
}

void ConsoleHost::requestHalt() {
    haltPosted_ = true;
    gFlags.pumpCountdown = 1; // a message waits: the next check that may pump does
}

void ConsoleHost::exitProgram(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

int runConsole(int argc, char** argv) {
    initTexts(); // the options' messages are in the build's language
    ProgramOptions options = parseProgramOptions(argc, argv);
    if (!options.valueError.empty()) {
        std::fprintf(stderr, "%s: %s\n", toUtf8(localise("Invalid Command Line")).c_str(),
                     toUtf8(options.valueError).c_str());
        return kBadOptionStatus;
    }
    if (!options.console) {
        std::string notice =
            localise("The desktop window is not available; running in console mode.");
        std::fprintf(stderr, "%s\n", toUtf8(notice).c_str());
    }
    ConsoleHost console(stdin);
    setHost(&console);
    InterpreterOptions interpreter;
    interpreter.segmentLimit = options.segmentLimit;
    registerPrimitiveLibraries();
    registerGraphicsPrimitives();
    registerDevicePrimitives();
    initInterpreter(interpreter);
    configureGraphicsFrom(options);
    if (options.invalid)
        console.showMessageBox(localise("Invalid Command Line"), commandLineText(argc, argv));
    if (options.listUnbuilt) {
        auto table = primitiveTable();
        for (std::uint32_t i = 0; i < table.size(); ++i)
            if (!primitiveIsBuilt(i)) std::printf("%s\n", table[i].name);
        shutdownInterpreter();
        return 0;
    }
    if (!options.dumpTextsPath.empty()) {
        int status = dumpTexts(options.dumpTextsPath);
        shutdownInterpreter();
        return status;
    }
    if (options.listAliases) {
        for (const PrimitiveEntry& entry : primitiveTable()) {
            const std::string* alias = localisedAlias(entry.name);
            std::printf("%s\t%s\n", entry.name, alias ? toUtf8(*alias).c_str() : "");
        }
        shutdownInterpreter();
        return 0;
    }
    installInterruptHandler();
    setLibraryDirectory((programDirectory() / "logolib").string());
    // `bye` ends the run at the next of these steps: after the start-up script, after
    // each named file, after each line.
    bool closing = false;
    std::filesystem::path startup = programDirectory() / "startup.logoscript";
    if (std::filesystem::exists(startup)) loadFileByPath(startup.string());
    closing = takeCloseRequest();
    if (options.perspectiveAtStart && !closing) runTopLevelLine("perspective");
    for (std::size_t i = 0; i < options.files.size() && !closing; ++i) {
        loadFileByPath(options.files[i]);
        closing = takeCloseRequest();
    }
    std::string line;
    while (!closing && console.nextInputLine(line)) {
        // The dribble file records each line the commander runs.
        if (OutputSink* dribble = dribbleSink()) dribble->write(line + "\n");
        runTopLevelLine(line);
        console.spendPostedHalt();
        closing = takeCloseRequest();
    }
    finishDevices();
    resetStreams();
    const bool pictureWritten = finishGraphics(options.picturePath);
    std::fflush(stdout);
    shutdownInterpreter();
    return pictureWritten ? 0 : 1;
}

} // namespace kestrel
