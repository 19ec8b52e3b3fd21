#include "ui/program_options.h"

#include "core/codepage.h"
#include "core/node.h"
#include "core/texts.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace kestrel {

namespace {

// Beyond this the picture alone would take more than a gigabyte.
constexpr std::uint64_t kMaxSurfaceSide = 16384;
// The node range's 32-bit handles reach this many segments.
constexpr std::uint64_t kMaxSegments = (std::uint64_t(1) << 32) / (sizeof(Node) * kNodesPerSegment);

// A decimal number of digits only, within [1, limit]; nothing for anything else.
std::optional<std::uint64_t> parseBoundedCount(std::string_view text, std::uint64_t limit) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > limit)
        return std::nullopt;
    return value;
}

// Keeps the first bad value found; start-up reports it and goes no further.
void rejectValue(ProgramOptions& options, std::string_view rule, std::string_view given) {
    if (!options.valueError.empty()) return;
    options.valueError = std::string(rule) + ": " + fromUtf8(std::string(given));
}

void readSegmentLimit(std::string_view text, std::string_view given, ProgramOptions& options) {
    if (auto count = parseBoundedCount(text, kMaxSegments))
        options.segmentLimit = std::uint32_t(*count);
    else
        rejectValue(options, localise("--max-segments takes a whole number from 1 to 238609"),
                    given);
}

// -Wn and -Hn: the number follows the letter directly or comes as the next argument.
int readSurfaceSide(std::string_view arg, std::string_view value, int& i, int argc, char** argv,
                    ProgramOptions& options) {
    std::string given(arg);
    if (value.empty() && i + 1 < argc) {
        value = argv[++i];
        given += ' ';
        given += value;
    }
    if (auto side = parseBoundedCount(value, kMaxSurfaceSide)) return int(*side);
    rejectValue(options, localise("-W and -H take a whole number of pixels from 1 to 16384"),
                given);
    return 0;
}

// The program's own single-letter options: -E expert mode, -F fit mode, -Hn and -Wn the
// surface size, -L file, -P perspective at start. Letters ignore case.
bool parseLetterOption(std::string_view arg, int& i, int argc, char** argv,
                       ProgramOptions& options) {
    // Only a letter after the dash makes an option: "-1.lgo" names a file.
    if (arg.size() < 2 || arg[0] != '-' || !std::isalpha((unsigned char)arg[1])) return false;
    char letter = char(std::tolower((unsigned char)arg[1]));
    std::string_view value = arg.substr(2);
    switch (letter) {
    case 'e': options.expertMode = true; return true;
    case 'f': options.fitMode = true; return true;
    case 'p': options.perspectiveAtStart = true; return true;
    case 'h':
        options.screenHeight = readSurfaceSide(arg, value, i, argc, argv, options);
        return true;
    case 'w':
        options.screenWidth = readSurfaceSide(arg, value, i, argc, argv, options);
        return true;
    case 'l': {
        // The rest of the command line names the file, blanks included.
        std::string name(value);
        while (++i < argc) {
            if (!name.empty()) name += ' ';
            name += argv[i];
        }
        name.erase(0, name.find_first_not_of(' '));
        if (!name.empty()) options.files.push_back(name);
        return true;
    }
    default: options.invalid = true; return true;
    }
}

// A bare file name may come in double quotes, as a launcher writes a name with blanks:
// the closing quote ends it when only blanks follow; a quote with more text behind it,
// or none at all, stays part of the name.
std::string bareFileName(std::string_view arg) {
    if (!arg.empty() && arg.front() == '"') {
        arg.remove_prefix(1);
        const std::size_t last = arg.find_last_not_of(' ');
        if (last != std::string_view::npos && arg[last] == '"') arg = arg.substr(0, last);
    }
    return std::string(arg);
}

} // namespace

ProgramOptions parseProgramOptions(int argc, char** argv) {
    ProgramOptions options;
    if (const char* cap = std::getenv("KESTREL_MAX_SEGMENTS"))
        readSegmentLimit(cap, std::string("KESTREL_MAX_SEGMENTS=") + cap, options);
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
        } else if (arg == "--max-segments") {
            std::string_view count = i + 1 < argc ? argv[++i] : "";
            readSegmentLimit(count, std::string(arg) + " " + std::string(count), options);
        } else if (!parseLetterOption(arg, i, argc, argv, options)) {
            options.files.push_back(bareFileName(arg));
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
