// Each window primitive asks the host (core/host.h), which the desktop implements with
// its windows; without windows the requests do nothing and the answers are empty.
#include "graphics/window_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "graphics/active_area.h"
#include "graphics/turtle_inputs.h"
#include "graphics/turtle_world.h"
#include "prims/readers.h"

#include <array>
#include <cstdio>
#include <sys/utsname.h>

namespace kestrel {

namespace {

// Turns Logo commands about windows, help, machine facts and the active area into requests to the
// host, the turtle world and the active area store. registerWindowPrimitives binds the names to
// handlers that take the input list and return a node: gUnbound for commands, a word or list for
// the ones that report. Handlers that need numbers read them first, so an unreadable input ends
// the call before any window or setting changes. Help that cannot be opened is told in a message
// box, not as a Logo error.
bool sameTitle(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareIgnoringCase(a.data(), b.data(), a.size()) == 0;
}

// The screen window answers to its English titles and to their forms in the build.
bool isScreenTitle(std::string_view title) {
    for (const char* screen : {"Kestrel", "Bramble Screen", "Kestrel Screen"})
        if (sameTitle(title, screen)) return true;
    return sameTitle(title, localise("Kestrel")) || sameTitle(title, localise("Bramble Screen")) ||
           sameTitle(title, localise("Kestrel Screen"));
}

// The placement is a template parameter so that each value yields its own function with the plain
// handler signature, which bindAll can take.
template <CommanderPlacement Placement> NodeRef placeCommander(NodeRef) {
    host().placeCommander(Placement);
    return gUnbound;
}

template <bool Shown> NodeRef showStatus(NodeRef) {
    host().showStatusWindow(Shown);
    return gUnbound;
}

NodeRef primSetfocus(NodeRef inputs) {
    const std::string title = formatToText(inputAt(inputs, 0));
    // The screen window has a host request of its own, so its titles must be caught before the
    // general lookup by title.
    if (isScreenTitle(title))
        host().focusScreenWindow();
    else
        host().focusWindow(title);
    return gUnbound;
}

NodeRef primGetfocus(NodeRef) {
    std::string title = host().focusedWindowTitle();
    // A longer title is cut, not refused: one of 300 bytes reports its first 255.
    if (title.size() > 255) title.resize(255);
    return makeString(std::string_view(title));
}

NodeRef primWindowset(NodeRef inputs) {
    const std::string title = formatToText(inputAt(inputs, 0));
    const auto command = readInteger(inputAt(inputs, 1));
    // An unreadable show command leaves here, before the commander can be moved.
    if (!command) return gUnbound;
    if (sameTitle(title, "commander")) {
        // The commander is made floating before the show command is applied. The title matches in
        // any letter case, so "Commander" also comes here and not to the lookup by title.
        host().placeCommander(CommanderPlacement::Floating);
        host().showCommander(*command);
    } else {
        host().showWindowByTitle(title, *command);
    }
    return gUnbound;
}

// Returns gUnbound, the same value as a successful help call, so the Logo program runs on after
// the message.
NodeRef helpUnavailable(const std::string& text) {
    host().showMessageBox(localise("Error"), text);
    return gUnbound;
}

// The help engine's own failure text stands for any help viewer that cannot be opened.
NodeRef primHelp(NodeRef inputs) {
    const NodeRef keyword = inputAt(inputs, 0);
    // An unbound keyword becomes an empty text, so the host gets a string in either case.
    const std::string text = keyword == gUnbound ? std::string() : formatToText(keyword);
    if (!host().openHelp(text))
        return helpUnavailable(
            localise("Online help is unavailable because hhctrl.ocx could not be loaded."));
    return gUnbound;
}

NodeRef primWinhelp(NodeRef inputs) {
    const std::string file = formatToText(inputAt(inputs, 0));
    const NodeRef keyword = inputAt(inputs, 1);
    const std::string text = keyword == gUnbound ? std::string() : formatToText(keyword);
    if (!host().openHelpFile(file, text))
        return helpUnavailable(localise("Online help is unavailable."));
    return gUnbound;
}

// The major and minor number of the system's release ("6.1.0-..." gives 6 and 1).
std::array<int, 2> systemVersion() {
    utsname name{};
    // The zeros stand when uname fails or the text does not start with a number. Parsing fills
    // from the left, so "6" gives 6 and 0.
    std::array<int, 2> version{0, 0};
    if (uname(&name) == 0) std::sscanf(name.release, "%d.%d", &version[0], &version[1]);
    return version;
}

NodeRef primMachine(NodeRef) {
    const graphics::Surface& surface = graphics::turtleWorld().surface();
    const DisplayFacts facts = host().displayFacts();
    const std::array<int, 2> version = systemVersion();
    ListBuilder list;
    // The thirteen items carry no labels, so their order is the contract with Logo programs: the
    // surface width is third, and the palette flag is fifth, as 1 or 0.
    for (const int fact :
         {1, 32, surface.width(), surface.height(), surface.palette().enabled() ? 1 : 0, version[0],
          version[1], facts.workAreaWidth, facts.workAreaHeight, facts.screenWidth,
          facts.screenHeight, facts.frameWidth, facts.frameHeight})
        list.append(makeInteger(fact));
    return list.take();
}

NodeRef primLogoversion(NodeRef) {
    return makeList(makeString(std::string_view(localise("Kestrel"))), makeString("6.23.0"),
                    makeString("Windows"), makeInteger(buildLocale()));
}

NodeRef primSetactivearea(NodeRef inputs) {
    const NodeRef area = inputAt(inputs, 0);
    std::array<double, 4> corners{};
    if (!readNumberList(area, corners)) return gUnbound;
    // The list gives the low corner and then the high one: [-100 -50 100 50] sets xl to -100, yl
    // to -50, xh to 100 and yh to 50.
    const std::int32_t xl = intOf(corners[0]);
    const std::int32_t yl = intOf(corners[1]);
    const std::int32_t xh = intOf(corners[2]);
    const std::int32_t yh = intOf(corners[3]);
    // Storing comes after this check, so a refused area leaves the saved settings as they were.
    // The error names the whole list, not one corner.
    if (!graphics::setActiveArea(xl, yl, xh, yh)) return raiseError(ErrorKind::BadInput, area);
    host().storeSetting("Printer.XLow", xl);
    host().storeSetting("Printer.XHigh", xh);
    host().storeSetting("Printer.YLow", yl);
    host().storeSetting("Printer.YHigh", yh);
    // The resolution is not among the inputs; it is read back from the active area and saved
    // beside the corners.
    host().storeSetting("Printer.Pixels", graphics::activeArea().stepsPerInch);
    return gUnbound;
}

NodeRef primActivearea(NodeRef) {
    // The corners come out in the order setactivearea reads them, so the output can be handed back
    // as its input.
    const graphics::ActiveArea& a = graphics::activeArea();
    return makeList(makeInteger(a.xLow), makeInteger(a.yLow), makeInteger(a.xHigh),
                    makeInteger(a.yHigh));
}

void bindAll(std::initializer_list<const char*> names, PrimitiveFn function) {
    for (const char* name : names)
        bindPrimitive(name, function);
}

} // namespace

void registerWindowPrimitives() {
    // All four names get the floating placement: textscreen and fullscreen act alike.
    bindAll({"textscreen", "ts", "fullscreen", "fs"}, placeCommander<CommanderPlacement::Floating>);
    bindAll({"splitscreen", "ss"}, placeCommander<CommanderPlacement::Docked>);
    bindPrimitive("status", showStatus<true>);
    bindPrimitive("nostatus", showStatus<false>);
    bindPrimitive("setfocus", primSetfocus);
    bindPrimitive("getfocus", primGetfocus);
    bindPrimitive("windowset", primWindowset);
    bindPrimitive("help", primHelp);
    bindPrimitive("winhelp", primWinhelp);
    bindPrimitive("machine", primMachine);
    bindPrimitive("logoversion", primLogoversion);
    bindPrimitive("setactivearea", primSetactivearea);
    bindPrimitive("activearea", primActivearea);
}

} // namespace kestrel
