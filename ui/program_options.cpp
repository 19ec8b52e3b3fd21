#include "ui/program_options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kestrel {

namespace {

std::uint32_t parseCount(const char* text) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    return (end && *end == 0) ? std::uint32_t(value) : 0;
}

// The program's own single-letter options: -E expert mode, -F fit mode, -Hn and -Wn the
// surface size, -L file, -P perspective at start. Letters ignore case; a number follows
// its letter directly (or as the next argument).
bool parseLetterOption(std::string_view arg, int& i, int argc, char** argv,
                       ProgramOptions& options) {
    if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return false;
    char letter = char(std::tolower((unsigned char)arg[1]));
    std::string_view value = arg.substr(2);
    auto number = [&]() -> int {
        if (value.empty() && i + 1 < argc) value = argv[++i];
        return int(parseCount(std::string(value).c_str()));
    };
    switch (letter) {
    case 'e': options.expertMode = true; return true;
    case 'f': options.fitMode = true; return true;
    case 'p': options.perspectiveAtStart = true; return true;
    case 'h': options.screenHeight = number(); return true;
    case 'w': options.screenWidth = number(); return true;
    case 'l': {
        // The rest of the command line names the file, blanks included.
        std::string name(value);
        while (++i < argc) {
            if (!name.empty()) name += ' ';
            name += argv[i];
        }
        if (!name.empty()) options.files.push_back(name);
        return true;
    }
    default: options.invalid = true; return true;
    }
}

} // namespace

ProgramOptions parseProgramOptions(int argc, char** argv) {
    ProgramOptions options;
    if (const char* cap = std::getenv("KESTREL_MAX_SEGMENTS"))
        options.segmentLimit = parseCount(cap);
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--console") {
            options.console = true;
        } else if (arg == "--list-unbuilt") {
            options.listUnbuilt = true;
            options.console = true;
        } else if (arg == "--list-aliases") {
            options.listAliases = true;
            options.console = true;
        } else if (arg == "--dump-texts" && i + 1 < argc) {
            options.dumpTextsPath = argv[++i];
            options.console = true;
        } else if (arg == "--picture" && i + 1 < argc) {
            options.picturePath = argv[++i];
        } else if (arg == "--type-lines" && i + 1 < argc) {
            options.typedLinesPath = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshotPath = argv[++i];
        } else if (arg == "--max-segments" && i + 1 < argc) {
            options.segmentLimit = parseCount(argv[++i]);
        } else if (!parseLetterOption(arg, i, argc, argv, options)) {
            options.files.emplace_back(arg);
        }
    }
    return options;
}

std::filesystem::path programDirectory() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::filesystem::current_path();
    buffer[length] = 0;
    return std::filesystem::path(buffer).parent_path();
}

} // namespace kestrel
