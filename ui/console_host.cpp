#include "ui/console_host.h"

#include "core/codepage.h"
#include "core/interpreter.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "devices/event_loop.h"
#include "prims/events.h"
#include "prims/streams.h"
#include "ui/program_options.h"
#include "ui/startup.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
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

std::string commandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += fromUtf8(argv[i]);
    }
    return text;
}

// Pipes, terminals and sockets can be waited on; a plain file is always ready and is
// read straight on.
bool inputCanBeWatched(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode);
}

// One line of standard input per turn of the event loop, so that device events run
// between lines.
class ConsoleLoop {
  public:
    explicit ConsoleLoop(ConsoleHost& console) : console_(console) {
        if (inputCanBeWatched(console.input().fd()))
            watcher_ = std::make_unique<devices::ReadableWatch>(
                console.input().fd(),
                [](void* loop) { static_cast<ConsoleLoop*>(loop)->onReadable(); }, this);
    }

    void start() { later(); }

  private:
    void later() {
        devices::runLater([](void* loop) { static_cast<ConsoleLoop*>(loop)->runNextLine(); }, this);
    }

    void runNextLine() {
        std::string line;
        if (!console_.bufferedInputLine(line)) {
            if (console_.consoleAtEnd()) return end();
            return waitForInput();
        }
        // The dribble file records each line the commander runs.
        if (OutputSink* dribble = dribbleSink()) dribble->write(line + "\n");
        runTopLevelLine(line);
        console_.spendPostedHalt();
        if (takeCloseRequest()) return end();
        later();
    }

    void waitForInput() {
        if (watcher_) {
            watcher_->setEnabled(true);
            return;
        }
        console_.input().fillOnce();
        later();
    }

    void onReadable() {
        watcher_->setEnabled(false);
        console_.input().fillOnce();
        runNextLine();
    }

    void end() {
        if (watcher_) watcher_->setEnabled(false);
        devices::quitEventLoop(0);
    }

    ConsoleHost& console_;
    std::unique_ptr<devices::ReadableWatch> watcher_;
};

} // namespace

void keepNumbersInTheCLocale() {
    // The application object takes the user's locale; the interpreter reads and writes
    // numbers with a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
}

bool InputLines::fillOnce() {
    if (ended_) return false;
    char chunk[65536];
    ssize_t got;
    do {
        got = ::read(fd_, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(chunk, std::size_t(got));
    return true;
}

bool InputLines::hasLine() const {
    return buffer_.find('\n') != std::string::npos || (ended_ && !buffer_.empty());
}

bool InputLines::takeLine(std::string& raw) {
    std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        if (!ended_ || buffer_.empty()) return false;
        end = buffer_.size();
    }
    raw.assign(buffer_, 0, end);
    buffer_.erase(0, std::min(end + 1, buffer_.size()));
    return true;
}

void ConsoleHost::writeCommander(std::string_view text) {
    std::string out = toUtf8(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void ConsoleHost::convertLine(const std::string& raw, std::string& line) {
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // A byte-order mark before the first line is the editor's, not the user's.
    if (firstLine_ && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    firstLine_ = false;
    bool lost = false;
    line = sourceFromUtf8(text, &lost);
    if (lost && !warnedLoss_) {
        warnedLoss_ = true;
        std::string warning = localise("Some characters cannot be shown in this program's "
                                       "character set and were replaced by ?");
        std::fprintf(stderr, "%s\n", toUtf8(warning).c_str());
    }
}

bool ConsoleHost::bufferedInputLine(std::string& line) {
    std::string raw;
    if (!input_.takeLine(raw)) {
        if (input_.atEnd()) atEnd_ = true;
        return false;
    }
    convertLine(raw, line);
    return true;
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
        pollfd readable{input_.fd(), POLLIN, 0};
        if (ppoll(&readable, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            ready = true;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

bool ConsoleHost::nextInputLine(std::string& line) {
    halted_ = false;
    while (!input_.hasLine() && !input_.atEnd()) {
        if (!waitForInput()) {
            halted_ = true;
            input_.dropPartialLine();
            return false;
        }
        if (!input_.fillOnce()) break;
    }
    return bufferedInputLine(line);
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
    ConsoleHost console(STDIN_FILENO);
    prepareProgram(options, console);
    if (options.invalid)
        console.showMessageBox(localise("Invalid Command Line"), commandLineText(argc, argv));
    if (int status = answerInformationRequest(options); status >= 0) {
        shutdownInterpreter();
        return status;
    }
    installInterruptHandler();
    int status = 0;
    StartupSteps steps(options, true);
    bool closing = steps.runRemaining();
    // Lines are read straight on until some part of the program (a timer, a socket, a
    // port, the text of a label) has made the application object; from then on they run
    // on its event loop, so that its events run between lines too. A run that needs no
    // event loop starts without paying for one.
    while (!closing) {
        if (devices::eventLoopStarted()) {
            keepNumbersInTheCLocale();
            ConsoleLoop loop(console);
            loop.start();
            status = devices::runEventLoop();
            break;
        }
        std::string line;
        if (!console.nextInputLine(line)) {
            if (console.inputHalted()) continue;
            break;
        }
        // The dribble file records each line the commander runs.
        if (OutputSink* dribble = dribbleSink()) dribble->write(line + "\n");
        runTopLevelLine(line);
        console.spendPostedHalt();
        closing = takeCloseRequest();
    }
    if (!finishProgram(options) && status == 0) status = 1;
    return status;
}

} // namespace kestrel
