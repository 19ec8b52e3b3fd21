#include "ui/program_options.h"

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
        } else if (arg == "--picture" && i + 1 < argc) {
            options.picturePath = argv[++i];
        } else if (arg == "--max-segments" && i + 1 < argc) {
            options.segmentLimit = parseCount(argv[++i]);
        } else {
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
