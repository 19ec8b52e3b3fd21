/*
 * Brings the interpreter up, runs the start-up steps and takes everything down again, with the
 * layers above the primitive libraries joined through a shared list of modules. prepareProgram()
 * walks that list to register primitives, haltModules() to stop running work and finishProgram()
 * to close what is open. StartupSteps remembers its position between calls, so a sequence cut
 * short can be continued. The information options are answered separately, by printing tables to
 * standard output.
 */
#include "ui/startup.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/interpreter.h"
#include "core/primitive_table.h"
#include "core/texts.h"
#include "devices/device_primitives.h"
#include "graphics/graphics_primitives.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"
#include "prims/primitives.h"
#include "prims/streams.h"
#include "prims/workspace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrel {

namespace {

// A local static, so the list exists whenever the first caller needs it. Graphics comes first,
// then devices, then added modules; a null step is skipped by the loops that walk the list.
std::vector<ProgramModule>& modules() {
    static std::vector<ProgramModule> list = {
        {registerGraphicsPrimitives, nullptr, nullptr},
        {registerDevicePrimitives, finishDevices, haltDevices},
    };
    return list;
}

void configureGraphicsFrom(const ProgramOptions& options) {
    graphics::GraphicsOptions graphicsOptions;
    // A size of zero or less leaves the default of GraphicsOptions in place.
    if (options.screenWidth > 0) graphicsOptions.width = options.screenWidth;
    if (options.screenHeight > 0) graphicsOptions.height = options.screenHeight;
    graphicsOptions.expertMode = options.expertMode;
    graphics::configureGraphics(graphicsOptions);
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

// The reverse of unescapedLine(): backslashes are doubled so that a text holding a real backslash
// and n is not read back as a newline.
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
        // The file is UTF-8 and the table uses the program's own encoding, so the key is converted
        // after unescaping and the text is converted back before escaping.
        const std::string* text = localisedAlias(fromUtf8(unescapedLine(line)));
        std::printf("%s\n", text ? escapedLine(toUtf8(*text)).c_str() : "");
    }
    return 0;
}

void listUnbuiltPrimitives() {
    auto table = primitiveTable();
    // The position in the table is also the number primitiveIsBuilt() expects.
    for (std::uint32_t i = 0; i < table.size(); ++i)
        if (!primitiveIsBuilt(i)) std::printf("%s\n", table[i].name);
}

void listAliases() {
    for (const PrimitiveEntry& entry : primitiveTable()) {
        const std::string* alias = localisedAlias(entry.name);
        std::printf("%s\t%s\n", entry.name, alias ? toUtf8(*alias).c_str() : "");
    }
}

} // namespace

// A module added after prepareProgram() would still be halted and finished, but its primitives
// would not be registered.
void addProgramModule(ProgramModule module) {
    modules().push_back(module);
}

void haltModules() {
    for (const ProgramModule& module : modules())
        if (module.halt) module.halt();
}

// The order matters: the host is installed before anything else runs, and every primitive is
// registered before initInterpreter(). A release stack size of zero or less keeps the
// interpreter's default, while the segment limit is passed on as given.
void prepareProgram(const ProgramOptions& options, Host& host) {
    setHost(&host);
    InterpreterOptions interpreter;
    interpreter.segmentLimit = options.segmentLimit;
    if (options.releaseStackSize > 0) interpreter.releaseStackSize = options.releaseStackSize;
    registerPrimitiveLibraries();
    for (const ProgramModule& module : modules())
        if (module.registerPrimitives) module.registerPrimitives();
    initInterpreter(interpreter);
    configureGraphicsFrom(options);
    setLibraryDirectory((programDirectory() / "logolib").string());
}

// Only one request is answered: the unbuilt list goes before the text dump, and that before the
// aliases.
int answerInformationRequest(const ProgramOptions& options) {
    if (options.listUnbuilt) {
        listUnbuiltPrimitives();
        return 0;
    }
    if (!options.dumpTextsPath.empty()) return dumpTexts(options.dumpTextsPath);
    if (options.listAliases) {
        listAliases();
        return 0;
    }
    return -1;
}

// Each step moves next_ or nextFile_ on before it does its work, so a call made while a step is
// running, or after a `bye`, goes on with the following step instead of repeating one. The options
// are held by reference and must outlive this object.
bool StartupSteps::runRemaining() {
    while (next_ != Step::Done) {
        switch (next_) {
        case Step::Perspective:
            next_ = Step::Script;
            if (options_.perspectiveAtStart) runTopLevelLine("perspective");
            break;
        case Step::Script: {
            next_ = Step::Files;
            std::filesystem::path script = programDirectory() / "startup.logoscript";
            // Without quietWhenMissing_ the load is tried even when the script is absent, which
            // leaves the report to loadFileByPath().
            if (!quietWhenMissing_ || std::filesystem::exists(script))
                loadFileByPath(script.string());
            break;
        }
        case Step::Files:
            // One file is loaded per turn of the loop, so a close request is noticed between
            // files. With two files, turns 3 and 4 load them and turn 5 sets Done.
            if (nextFile_ >= options_.files.size()) {
                next_ = Step::Done;
                break;
            }
            loadFileByPath(options_.files[nextFile_++]);
            break;
        case Step::Done: break;
        }
        // `bye` ends the run at the next of these steps.
        if (takeCloseRequest()) return true;
    }
    return false;
}

// Modules finish while the interpreter still exists, and it is shut down last. The picture's
// result is kept in a local so that a failed write does not skip the remaining clean-up.
bool finishProgram(const ProgramOptions& options) {
    for (const ProgramModule& module : modules())
        if (module.finish) module.finish();
    resetStreams();
    const bool pictureWritten = finishGraphics(options.picturePath);
    std::fflush(stdout);
    freeEventHooks();
    shutdownInterpreter();
    return pictureWritten;
}

} // namespace kestrel
