// Pen, colour and surface primitives. Colours come in three forms: a list of red, green
// and blue, a number into the 16-entry table, or (for the three colour setters) a name;
// the colour reporters answer in the form the last colour was given.
#include "graphics/surface_primitives.h"

#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "graphics/turtle_inputs.h"
#include "graphics/turtle_world.h"
#include "prims/equality.h"
#include "prims/readers.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestrel {

namespace {

using graphics::PenMode;
using graphics::PenState;
using graphics::Rgb;
using graphics::StatusItem;
using graphics::Surface;
using graphics::TurtleWorld;

TurtleWorld& world() {
    return graphics::turtleWorld();
}

Surface& surface() {
    return world().surface();
}

// ---- colour inputs and outputs ------------------------------------------------------

struct ColourInput {
    Rgb rgb;
    bool byNumber = false;
};

// A list element as one colour byte: truncated, then capped, so 99.7 gives 99 and 300 gives 255.
// There is no lower clamp; the list must come through readNonNegativeNumberList, or a negative
// value would wrap in the cast.
std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::min(intOf(v), 255));
}

// Tries the word as a number first and as a name second, so a word that reads as a number is never
// looked up by name. An empty answer has two meanings, told apart by retry: true sends readColour
// to the recoverable error for a replacement, false means the error is already raised here.
std::optional<ColourInput> colourOfWord(NodeRef value, bool namesAllowed, bool& retry) {
    retry = false;
    if (const auto n = numberOf(value))
        return ColourInput{graphics::numberedColour(intOf(*n)), true};
    if (!namesAllowed) {
        retry = true;
        return std::nullopt;
    }
    const std::string name = wordText(value);
    if (const auto rgb = graphics::findNamedColour(name, caseIgnored())) return ColourInput{*rgb};
    raiseError(ErrorKind::BadInput, value);
    return std::nullopt;
}

// A colour list goes through the list checker; a word is a number or a colour name. Any
// other input asks the error action for a replacement; a name the table lacks is an
// error without one.
std::optional<ColourInput> readColour(NodeRef value, bool namesAllowed) {
    // The loop can swap value for a replacement that nothing else holds, so a reference is kept
    // from here to the dropRef at the end. The branches break instead of returning so that they
    // reach it.
    addRef(value);
    std::optional<ColourInput> result;
    while (!throwingNow()) {
        if (isList(value) && value != gUnbound) {
            // The list checker runs its own replacement loop and comes back with three numbers or
            // with a throw under way, so this branch leaves the loop in both cases. It accepts
            // only lists: once [1 2] is refused, a colour name will not do as its replacement.
            std::array<double, 3> rgb{};
            if (readNonNegativeNumberList(value, rgb))
                result = ColourInput{{channel(rgb[0]), channel(rgb[1]), channel(rgb[2])}};
            break;
        }
        // Stays true for an input that is neither list nor word, which colourOfWord never sees, so
        // such a value also goes to the error action.
        bool retry = true;
        if (isWord(value) && value != gUnbound) result = colourOfWord(value, namesAllowed, retry);
        if (!retry) break;
        value = assignRef(value, raiseError(ErrorKind::BadInputRecoverable, value));
    }
    dropRef(value);
    return throwingNow() ? std::nullopt : result;
}

NodeRef colourOutput(Rgb colour) {
    // One flag serves pen, flood, screen and pixel colours, so the last colour given decides the
    // form for all of them. A colour missing from the table falls through to the list even when
    // numbers are wanted.
    if (surface().colorsByNumber)
        if (const auto number = graphics::colourNumberOf(colour)) return makeInteger(*number);
    return makeList(makeInteger(colour.red), makeInteger(colour.green), makeInteger(colour.blue));
}

// Reads the colour, remembers its form, and applies it unless the pen is erasing.
template <typename Apply> NodeRef setColour(NodeRef inputs, Apply apply) {
    const auto colour = readColour(inputAt(inputs, 0), true);
    if (!colour) return gUnbound;
    // Set before the erase test: a colour that is not applied while erasing still changes the form
    // the reporters answer in.
    surface().colorsByNumber = colour->byNumber;
    // The current pen is tested for the flood and screen colours as well, since all three setters
    // pass through here.
    if (!world().currentPen().erase) apply(colour->rgb);
    return gUnbound;
}

NodeRef primSetpencolor(NodeRef inputs) {
    return setColour(inputs, [](Rgb rgb) {
        world().currentPen().setColour(rgb);
        surface().deviceColour(rgb);
        surface().publish(StatusItem::PenColour);
    });
}

NodeRef primSetfloodcolor(NodeRef inputs) {
    return setColour(inputs, [](Rgb rgb) { surface().setFloodColour(rgb); });
}

NodeRef primSetscreencolor(NodeRef inputs) {
    return setColour(inputs, [](Rgb rgb) { surface().setScreenColour(rgb); });
}

NodeRef primPencolor(NodeRef) {
    return colourOutput(world().currentPen().colour());
}

NodeRef primFloodcolor(NodeRef) {
    return colourOutput(surface().floodColour().rgb);
}

NodeRef primScreencolor(NodeRef) {
    return colourOutput(surface().screenColour().rgb);
}

// ---- pixels and fills ---------------------------------------------------------------

NodeRef primSetpixel(NodeRef inputs) {
    const auto colour = readColour(inputAt(inputs, 0), false);
    if (!colour) return gUnbound;
    surface().colorsByNumber = colour->byNumber;
    const auto at = world().turtlePixel();
    // Leaves before the first refresh, so the false and true calls below stay paired.
    if (!at) return gUnbound;
    world().refreshTurtle(false);
    surface().setPixel(*at, colour->rgb);
    world().refreshTurtle(true);
    return gUnbound;
}

// A point out of view, or off the picture, has no colour: [-1 -1 -1].
NodeRef primPixel(NodeRef) {
    const auto at = world().turtlePixel();
    const auto pixel = at ? surface().picture().pixelAt(*at) : std::nullopt;
    if (!pixel) return makeList(makeInteger(-1), makeInteger(-1), makeInteger(-1));
    // The picture holds device colours, so once the palette is full this can differ from the
    // colour asked for.
    return colourOutput(graphics::rgbOf(*pixel));
}

NodeRef primFill(NodeRef inputs) {
    bool toBorder = false;
    if (inputs) {
        // Read before the turtles are touched, so a throw leaves with no refresh half done.
        const auto boundary = readBoolean(inputAt(inputs, 0));
        if (!boundary) return gUnbound;
        toBorder = *boundary;
    }
    // A flood can spread far from its seed, so all turtles are refreshed, where setpixel refreshes
    // one. Both calls sit outside the seed test and pair up even when the turtle has no pixel to
    // start from.
    world().refreshAllTurtles(false);
    if (const auto seed = world().turtlePixel()) {
        const auto border =
            toBorder ? std::optional<Rgb>(world().currentPen().colour()) : std::nullopt;
        surface().fill(*seed, border);
    }
    world().refreshAllTurtles(true);
    return gUnbound;
}

// ---- the pen ------------------------------------------------------------------------

NodeRef setPenUp(bool up) {
    world().current().penUp = up;
    surface().publish(StatusItem::PenUpDown);
    return gUnbound;
}

NodeRef primPenup(NodeRef) {
    return setPenUp(true);
}

NodeRef primPendown(NodeRef) {
    return setPenUp(false);
}

NodeRef primPendownp(NodeRef) {
    return truthWord(!world().current().penUp);
}

// Choosing a mode also lowers the pen, so penerase after penup leaves it down. The mode is
// published first, then the pen's up or down state.
NodeRef setMode(PenMode mode) {
    graphics::setPenMode(world().currentPen(), mode);
    surface().publish(StatusItem::PenMode);
    return setPenUp(false);
}

NodeRef primPenpaint(NodeRef) {
    return setMode(PenMode::Paint);
}

NodeRef primPenerase(NodeRef) {
    return setMode(PenMode::Erase);
}

NodeRef primPenreverse(NodeRef) {
    return setMode(PenMode::Reverse);
}

NodeRef primPenmode(NodeRef) {
    switch (world().currentPen().mode()) {
    case PenMode::Erase: return makeString("erase");
    case PenMode::Reverse: return makeString("reverse");
    case PenMode::Paint: break;
    }
    return makeString("paint");
}

void setPenWidth(double width) {
    world().currentPen().width = intOf(width);
    surface().publish(StatusItem::PenSize);
}

NodeRef primSetpensize(NodeRef inputs) {
    const NodeRef value = inputAt(inputs, 0);
    if (isList(value) && value != gUnbound) {
        std::array<double, 2> size{};
        if (!readNonNegativeNumberList(value, size)) return gUnbound;
        // The pen has one width, so the second number stays: [3 5] sets 3, then 5, and publishes
        // both times.
        setPenWidth(size[0]);
        setPenWidth(size[1]);
        return gUnbound;
    }
    const auto width = readNonNegativeInteger(value);
    if (width) setPenWidth(*width);
    return gUnbound;
}

NodeRef primPensize(NodeRef) {
    const std::int32_t w = world().currentPen().width;
    return makeList(makeInteger(w), makeInteger(w));
}

NodeRef primSetpenpattern(NodeRef inputs) {
    // The input is only checked, with replacements until it is a list with elements, then
    // released. Nothing is stored, and penpattern answers the same whatever was given.
    freeIfUnreferenced(readAccepting(inputAt(inputs, 0), [](NodeRef v) { return isPairList(v); }));
    return gUnbound;
}

NodeRef primPenpattern(NodeRef) {
    return kNil;
}

// ---- palette and view ---------------------------------------------------------------

NodeRef primClearpalette(NodeRef) {
    surface().clearPalette();
    return gUnbound;
}

NodeRef primZoom(NodeRef inputs) {
    const auto z = readPositiveNumber(inputAt(inputs, 0));
    // An unchanged zoom leaves early, which spares the two turtle refreshes.
    if (!z || *z == surface().zoom()) return gUnbound;
    world().refreshTurtle(false);
    surface().setZoom(*z);
    world().refreshTurtle(true);
    return gUnbound;
}

NodeRef primScrollx(NodeRef inputs) {
    const auto n = readGraphicsNumber(inputAt(inputs, 0));
    // Truncation matters near zero: 0.5 and -0.5 both become 0, which scrolls to the centre
    // instead of by a small step.
    if (n) surface().scrollHorizontally(intOf(*n));
    return gUnbound;
}

NodeRef primScrolly(NodeRef inputs) {
    const auto n = readGraphicsNumber(inputAt(inputs, 0));
    if (n) surface().scrollVertically(intOf(*n));
    return gUnbound;
}

void bindAll(std::initializer_list<const char*> names, PrimitiveFn function) {
    for (const char* name : names)
        bindPrimitive(name, function);
}

} // namespace

void registerSurfacePrimitives() {
    bindAll({"penup", "pu"}, primPenup);
    bindAll({"pendown", "pd"}, primPendown);
    bindAll({"pendownp", "pendown?"}, primPendownp);
    bindAll({"penpaint", "ppt"}, primPenpaint);
    bindAll({"penerase", "pe"}, primPenerase);
    bindAll({"penreverse", "px"}, primPenreverse);
    bindPrimitive("penmode", primPenmode);
    bindPrimitive("setpensize", primSetpensize);
    bindPrimitive("pensize", primPensize);
    bindPrimitive("setpenpattern", primSetpenpattern);
    bindPrimitive("penpattern", primPenpattern);
    bindAll({"setpencolor", "setpc"}, primSetpencolor);
    bindAll({"setfloodcolor", "setfc"}, primSetfloodcolor);
    bindAll({"setscreencolor", "setsc"}, primSetscreencolor);
    bindAll({"pencolor", "pc"}, primPencolor);
    bindPrimitive("floodcolor", primFloodcolor);
    bindPrimitive("screencolor", primScreencolor);
    bindPrimitive("setpixel", primSetpixel);
    bindPrimitive("pixel", primPixel);
    bindPrimitive("fill", primFill);
    bindPrimitive("clearpalette", primClearpalette);
    bindPrimitive("zoom", primZoom);
    bindPrimitive("scrollx", primScrollx);
    bindPrimitive("scrolly", primScrolly);
}

} // namespace kestrel
