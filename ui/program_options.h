// The command line of both programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel {

struct ProgramOptions {
    bool console = false;
    bool listUnbuilt = false; // --list-unbuilt: print the primitives not built yet
    bool listAliases = false; // --list-aliases: print each primitive with its alias
    // --dump-texts KEYFILE: print the build's own text of each key in KEYFILE
    std::string dumpTextsPath;
    std::vector<std::string> files;
    std::string picturePath;         // --picture FILE.bmp: written when the program ends
    std::uint32_t segmentLimit = 0;  // --max-segments N or KESTREL_MAX_SEGMENTS
    int releaseStackSize = 0;        // the setting GCStackSize (0: the default)
    bool expertMode = false;         // -E
    bool fitMode = false;            // -F (the window's size; nothing to fit in console mode)
    bool perspectiveAtStart = false; // -P
    int screenWidth = 0;             // -Wn (0: the default)
    int screenHeight = 0;            // -Hn
    bool invalid = false;            // an option letter the program does not know
    // A value the program cannot use (a surface size, a segment count), with the rule it
    // breaks, in the code page; start-up reports it and ends instead of running.
    std::string valueError;
    // For tests of the desktop program: --type-lines FILE types each line of the file
    // into the commander once start-up is done; --screenshot FILE.png then saves the
    // main window's picture and ends the program.
    std::string typedLinesPath;
    std::string screenshotPath;
};

ProgramOptions parseProgramOptions(int argc, char** argv);
// The exit status of a run refused for a bad option value.
constexpr int kBadOptionStatus = 2;
std::filesystem::path programDirectory();

} // namespace kestrel
