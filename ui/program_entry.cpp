/*
 * Decides at start-up whether the process turns into the desktop program or stays a console run.
 * The options and the display are checked first, because a successful execv replaces the process
 * and nothing after it runs. If the program's own path cannot be read, the empty path makes execv
 * fail as well, and control falls through to the console mode.
 */
#include "ui/program_entry.h"

#include "core/texts.h"
#include "ui/console_host.h"
#include "ui/program_options.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kestrel {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool displayAvailable() {
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty() && !platform.starts_with("xcb")) return true;
    if (!environment("WAYLAND_DISPLAY").empty() && platform.empty()) return true;
    const std::string display = environment("DISPLAY");
    if (display.empty()) return false;
    // A local display ":N" has its socket in the X11 socket directory.
    if (display.starts_with(':')) {
        // ":1.0" gives "1". Without a dot, find returns npos and the huge count simply takes the
        // rest of the string.
        const std::string number = display.substr(1, display.find('.') - 1);
        std::error_code error;
        return std::filesystem::exists("/tmp/.X11-unix/X" + number, error);
    }
    return true;
}

std::filesystem::path desktopProgramPath() {
    char buffer[4096];
    // readlink writes no terminating zero, so one byte is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    buffer[length] = 0;
    std::filesystem::path self(buffer);
    return self.parent_path() / (self.filename().string() + "-desktop");
}

int runProgram(int argc, char** argv) {
    initTexts(); // the options' messages are in the build's language
    ProgramOptions options = parseProgramOptions(argc, argv);
    if (!options.console && options.valueError.empty() && displayAvailable()) {
        const std::string desktop = desktopProgramPath().string();
        execv(desktop.c_str(), argv); // returns only when it could not be started
    }
    return runConsole(argc, argv);
}

} // namespace kestrel
