// The primitives of perspective mode: the clip, the light, and polygon capture. A capture
// error shows its box and then stops the program.
#include "graphics/perspective_primitives.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/primitive_table.h"
#include "core/texts.h"
#include "graphics/perspective_solid.h"
#include "graphics/turtle_inputs.h"
#include "graphics/turtle_world.h"
#include "prims/readers.h"

#include <array>
#include <string>

namespace kestrel {

namespace {

using graphics::CaptureResult;

// The primitives share this one engine, so a ring begun by polystart is still there when polyend
// runs.
graphics::TThreeDSolid& solid() {
    return graphics::threeDSolid();
}

NodeRef stopWithBox(const std::string& caption, const std::string& text) {
    host().showMessageBox(caption, text);
    return raiseError(ErrorKind::Stopping, kNil);
}

// A field of view opens between 0 and 180 degrees; outside that the pyramid turns inside
// out or shuts, and nothing sensible could be seen.
std::optional<double> readFieldOfView(NodeRef value) {
    // The check overwrites result before judging it, so result can hold a refused number such as
    // 200. That is why a pending throw must return nothing instead.
    std::optional<double> result;
    freeIfUnreferenced(readAccepting(value, [&](NodeRef v) {
        result = numberOf(v);
        return result && *result > 0 && *result < 180;
    }));
    if (throwingNow()) return std::nullopt;
    return result;
}

NodeRef primSetclip(NodeRef inputs) {
    // All three inputs are read before the camera is touched, so a refused input leaves the old
    // clip in place.
    const auto fov = readFieldOfView(inputAt(inputs, 0));
    if (!fov) return gUnbound;
    const auto depthA = readGraphicsNumber(inputAt(inputs, 1));
    if (!depthA) return gUnbound;
    const auto depthB = readGraphicsNumber(inputAt(inputs, 2));
    if (!depthB) return gUnbound;
    solid().setClip(*fov, *depthA, *depthB);
    return gUnbound;
}

NodeRef primSetlight(NodeRef inputs) {
    std::array<double, 2> light{};
    if (!readNumberList(inputAt(inputs, 0), light)) return gUnbound;
    // Storing the light also repaints the filed polygons, if there are any.
    solid().setLight(light[0], light[1]);
    return gUnbound;
}

NodeRef primLight(NodeRef) {
    // The order matches what setlight reads, ambient first, so the output can be fed back to it.
    return makeList(makeFloat(solid().ambient()), makeFloat(solid().diffuse()));
}

NodeRef primPolystart(NodeRef) {
    // The engine has already dropped the running capture when this is reported, so a following
    // polystart succeeds.
    if (solid().polyStart() == CaptureResult::AlreadyCapturing)
        return stopWithBox(localise("PolyStart Error"),
                           localise("You already have a Polygon started"));
    return gUnbound;
}

NodeRef primPolyend(NodeRef) {
    // The pen is read here, not at polystart, so a colour change during the capture applies to the
    // whole polygon.
    const graphics::Rgb colour = graphics::turtleWorld().currentPen().colour();
    switch (solid().polyEnd(colour)) {
    case CaptureResult::NotCapturing:
        return stopWithBox(localise("PolyEnd Error"), localise("You have not started a Polygon"));
    case CaptureResult::TooFewVertices:
        return stopWithBox(localise("PolyEnd Error"),
                           localise("You must have at least 3 vectors to define a polygon"));
    // A ring or tree over its limit raises the ordinary memory error, without a box.
    case CaptureResult::TooManyVertices: return raiseError(ErrorKind::OutOfMemory, kNil);
    case CaptureResult::Done:
    // polyEnd does not return AlreadyCapturing; the case is listed so that the switch names every
    // result.
    case CaptureResult::AlreadyCapturing: break;
    }
    return gUnbound;
}

NodeRef primPolyview(NodeRef) {
    solid().polyView();
    return gUnbound;
}

} // namespace

void registerPerspectivePrimitives() {
    bindPrimitive("setclip", primSetclip);
    bindPrimitive("setlight", primSetlight);
    bindPrimitive("light", primLight);
    bindPrimitive("polystart", primPolystart);
    bindPrimitive("polyend", primPolyend);
    bindPrimitive("polyview", primPolyview);
}

} // namespace kestrel
