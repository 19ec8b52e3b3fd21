// The logical operators (`not`, `and`, `or`), the clock (`time`, `timemilli`, `wait`),
// outside processes (`shell`) and ending the program (`bye`, with the close request the
// front end takes over).
#include "core/codepage.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/events.h"
#include "prims/primitives.h"
#include "prims/readers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrel {

namespace {

// ---- logic ------------------------------------------------------------------------------

NodeRef primNot(NodeRef inputs) {
    std::optional<bool> value = readBoolean(inputAt(inputs, 0));
    if (!value) return gUnbound;
    return truthWord(!*value);
}

// Every input is read, even after the result is settled, so that a wrong one is reported.
NodeRef combineBooleans(NodeRef inputs, bool start) {
    bool result = start;
    for (NodeRef p = inputs; isPairList(p); p = rest(p)) {
        std::optional<bool> value = readBoolean(first(p));
        if (!value) return gUnbound;
        if (*value != start) result = !start;
    }
    return truthWord(result);
}

NodeRef primAnd(NodeRef inputs) {
    return combineBooleans(inputs, true);
}

NodeRef primOr(NodeRef inputs) {
    return combineBooleans(inputs, false);
}

// ---- the clock --------------------------------------------------------------------------

// Milliseconds since the system started; wraps around after about 49 days, so durations
// are always taken as differences.
std::uint32_t tickCount() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The calendar text is defined with English names whatever the build's language, so
// these are data rather than texts of the table.
std::string calendarText(std::time_t now) {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", weekdays[local.tm_wday],
                  months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

NodeRef primTime(NodeRef) {
    std::string text = calendarText(std::time(nullptr));
    return parseText(text.data(), text.size(), false, PlainString);
}

NodeRef primTimemilli(NodeRef) {
    return makeInteger(std::int32_t(tickCount()));
}

// A number of at least 0, retried with the error action's replacement until one fits.
std::optional<double> readNonNegativeNumber(NodeRef value) {
    addRef(value);
    std::optional<double> result;
    while (!throwingNow()) {
        NodeRef number = readNumber(value);
        if (number == gUnbound) break;
        value = assignRef(value, number);
        double d = numberValue(value);
        if (d >= 0) {
            result = d;
            break;
        }
        value = assignRef(value, raiseError(ErrorKind::BadInputRecoverable, value));
    }
    dropRef(value);
    return throwingNow() ? std::nullopt : result;
}

// Sixtieths of a second to milliseconds, halves away from zero, within 32 bits.
std::uint32_t sixtiethsToMilliseconds(double sixtieths) {
    double ms = std::round(sixtieths * 50.0 / 3.0);
    return std::uint32_t(std::min(ms, 2147483647.0));
}

// Lets messages run (while yielding is on) until the time is up or a halt is requested;
// the caller reports the halt.
void waitMilliseconds(std::uint32_t duration) {
    const std::uint32_t start = tickCount();
    while (!gFlags.haltRequested) {
        std::uint32_t elapsed = tickCount() - start;
        if (elapsed >= duration) return;
        if (gFlags.yieldEnabled) host().pumpMessages();
        std::int64_t remaining = std::int64_t(duration) - std::int64_t(tickCount() - start);
        if (remaining > 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

NodeRef primWait(NodeRef inputs) {
    std::optional<double> sixtieths = readNonNegativeNumber(inputAt(inputs, 0));
    if (!sixtieths) return gUnbound;
    waitMilliseconds(sixtiethsToMilliseconds(*sixtieths));
    // A halt that ended the wait lands here, before the next instruction can run.
    checkStop(false);
    return gUnbound;
}

// ---- outside processes ------------------------------------------------------------------

// Processes started without waiting; reaped once they end so that none lingers.
std::vector<pid_t> gUnwaitedChildren;

void reapFinishedChildren() {
    std::erase_if(gUnwaitedChildren, [](pid_t child) {
        int status = 0;
        return waitpid(child, &status, WNOHANG) != 0;
    });
}

// Splits a command line into the program and its arguments: blanks and tabs separate
// them, and double quotes group blanks into one argument (the quotes are dropped).
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// The child reads nothing of ours (standard input is the null device, no other file of
// ours stays open) and writes to our standard output and error.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Starts the program the command line names, looked up along PATH; nothing when it
// cannot be started.
std::optional<pid_t> startProcess(const std::string& commandLine) {
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty()) return std::nullopt;
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    SpawnSettings settings;
    std::fflush(nullptr); // what we wrote comes before what the child writes
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &settings.actions, &settings.attributes, argv.data(),
                     environ) != 0)
        return std::nullopt;
    return child;
}

// Waits for the process to end, letting messages run every 10 ms; a halt request stops
// the waiting (the process goes on and is reaped later).
void waitForProcess(pid_t child) {
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) != 0) return;
        if (gFlags.haltRequested) break;
        if (gFlags.yieldEnabled) host().pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    gUnwaitedChildren.push_back(child);
}

NodeRef primShell(NodeRef inputs) {
    std::string command = toUtf8(formatToText(inputAt(inputs, 0)));
    bool waitForEnd = false;
    if (NodeRef second = inputAt(inputs, 1); second != gUnbound) {
        std::optional<bool> wanted = readBoolean(second);
        if (!wanted) return gUnbound;
        waitForEnd = *wanted;
    }
    reapFinishedChildren();
    std::optional<pid_t> child = startProcess(command);
    if (!child) return truthWord(false);
    if (waitForEnd)
        waitForProcess(*child);
    else
        gUnwaitedChildren.push_back(*child);
    return truthWord(true);
}

// ---- ending the program -----------------------------------------------------------------

NodeRef primBye(NodeRef) {
    if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    gFlags.closeRequested = true;
    gFlags.closing = true;
    return gUnbound;
}

} // namespace

bool takeCloseRequest() {
    if (!gFlags.closeRequested) return false;
    gFlags.closeRequested = false;
    return true;
}

void cancelCloseRequest() {
    gFlags.closeRequested = false;
    gFlags.haltRequested = 0;
    gFlags.closing = false;
    setStopState(StopState::Running);
}

void registerControlPrimitives() {
    bindPrimitive("not", primNot);
    bindPrimitive("and", primAnd);
    bindPrimitive("or", primOr);
    bindPrimitive("time", primTime);
    bindPrimitive("timemilli", primTimemilli);
    bindPrimitive("wait", primWait);
    bindPrimitive("shell", primShell);
    bindPrimitive("bye", primBye);
}

} // namespace kestrel
