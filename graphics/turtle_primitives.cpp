// Turtle motion primitives: each reads its inputs through the graphics checkers, asks
// the turtle world, and turns a move refused at the fence into the Logo error.
#include "graphics/turtle_primitives.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "graphics/turtle_inputs.h"
#include "graphics/turtle_world.h"
#include "prims/readers.h"

#include <array>

namespace kestrel {

namespace {

using graphics::MoveStatus;
using graphics::TurtleWorld;
using graphics::Vec3;

TurtleWorld& world() {
    return graphics::turtleWorld();
}

// Turns the world's answer into the primitive's: only OutOfBounds raises an error, and any other
// status passes silently. Moves output nothing, hence gUnbound either way.
NodeRef reportMove(MoveStatus status) {
    if (status == MoveStatus::OutOfBounds) raiseError(ErrorKind::TurtleOutOfBounds, kNil);
    return gUnbound;
}

// Runs the action with the first input read as a number.
template <typename Action> NodeRef withNumber(NodeRef inputs, Action action) {
    // An empty result means a throw has begun, so the action is skipped and the turtle stays as it
    // was. Otherwise the action's own return value is the primitive's output.
    const auto n = readGraphicsNumber(inputAt(inputs, 0));
    if (!n) return gUnbound;
    return action(*n);
}

NodeRef numberList(Vec3 v, int count) {
    if (count == 2) return makeList(makeFloat(v.x), makeFloat(v.y));
    return makeList(makeFloat(v.x), makeFloat(v.y), makeFloat(v.z));
}

// ---- moves --------------------------------------------------------------------------

NodeRef primForward(NodeRef inputs) {
    return withNumber(inputs, [](double d) { return reportMove(world().forward(d)); });
}

NodeRef primBack(NodeRef inputs) {
    // Back is forward with the sign changed, so both share one path through the world and one
    // fence report: back 50 calls forward(-50).
    return withNumber(inputs, [](double d) { return reportMove(world().forward(-d)); });
}

NodeRef primSetpos(NodeRef inputs) {
    // The array size is also the rule for the input: readNumberList accepts only a list of exactly
    // two numbers.
    std::array<double, 2> xy{};
    if (!readNumberList(inputAt(inputs, 0), xy)) return gUnbound;
    // std::nullopt stands for a coordinate the command does not give, which is different from
    // giving 0; here that is z.
    return reportMove(world().setPosition(xy[0], xy[1], std::nullopt));
}

NodeRef primSetposxyz(NodeRef inputs) {
    std::array<double, 3> xyz{};
    if (!readNumberList(inputAt(inputs, 0), xyz)) return gUnbound;
    return reportMove(world().setPosition(xyz[0], xyz[1], xyz[2]));
}

NodeRef primSetxy(NodeRef inputs) {
    // Inputs are read left to right, each checked before the next is looked at, and the turtle
    // moves only after all have passed. A throw while reading x thus leaves y unread and the
    // position untouched.
    const auto x = readGraphicsNumber(inputAt(inputs, 0));
    if (!x) return gUnbound;
    const auto y = readGraphicsNumber(inputAt(inputs, 1));
    if (!y) return gUnbound;
    return reportMove(world().setPosition(x, y, std::nullopt));
}

NodeRef primSetxyz(NodeRef inputs) {
    const auto x = readGraphicsNumber(inputAt(inputs, 0));
    if (!x) return gUnbound;
    const auto y = readGraphicsNumber(inputAt(inputs, 1));
    if (!y) return gUnbound;
    const auto z = readGraphicsNumber(inputAt(inputs, 2));
    if (!z) return gUnbound;
    return reportMove(world().setPosition(x, y, z));
}

NodeRef primSetx(NodeRef inputs) {
    return withNumber(inputs, [](double x) {
        // One coordinate is given and the other two are left out, so setx goes through the same
        // setPosition as setpos.
        return reportMove(world().setPosition(x, std::nullopt, std::nullopt));
    });
}

NodeRef primSety(NodeRef inputs) {
    return withNumber(inputs, [](double y) {
        return reportMove(world().setPosition(std::nullopt, y, std::nullopt));
    });
}

NodeRef primSetz(NodeRef inputs) {
    return withNumber(inputs, [](double z) {
        return reportMove(world().setPosition(std::nullopt, std::nullopt, z));
    });
}

NodeRef primHome(NodeRef) {
    return reportMove(world().home());
}

NodeRef primEllipsearc(NodeRef inputs) {
    // All four inputs are collected before the arc begins, so a bad fourth input cannot leave part
    // of an arc drawn.
    std::array<double, 4> values{};
    for (int i = 0; i < 4; ++i) {
        const auto v = readGraphicsNumber(inputAt(inputs, i));
        if (!v) return gUnbound;
        values[static_cast<std::size_t>(i)] = *v;
    }
    // The last argument is a callback through which ellipseArc can learn that it should end early:
    // it answers true when checkStop reports a stop or a throw is under way. checkStop is asked
    // first, and throwingNow only when it answers false.
    const MoveStatus status = world().ellipseArc(values[0], values[1], values[2], values[3],
                                                 [] { return checkStop(true) || throwingNow(); });
    return reportMove(status);
}

// ---- turns --------------------------------------------------------------------------

NodeRef primRight(NodeRef inputs) {
    // Turns give back no status, so unlike the moves they have no fence error to report.
    return withNumber(inputs, [](double a) {
        world().right(a);
        return gUnbound;
    });
}

NodeRef primLeft(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        // Left is a right turn with the sign changed: left 90 calls right(-90). Down and leftroll
        // mirror up and rightroll the same way.
        world().right(-a);
        return gUnbound;
    });
}

NodeRef primUp(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().up(a);
        return gUnbound;
    });
}

NodeRef primDown(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().up(-a);
        return gUnbound;
    });
}

NodeRef primRightroll(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().rightRoll(a);
        return gUnbound;
    });
}

NodeRef primLeftroll(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().rightRoll(-a);
        return gUnbound;
    });
}

NodeRef primSetheading(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().setHeading(a);
        return gUnbound;
    });
}

NodeRef primSetroll(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().setRoll(a);
        return gUnbound;
    });
}

NodeRef primSetpitch(NodeRef inputs) {
    return withNumber(inputs, [](double a) {
        world().setPitch(a);
        return gUnbound;
    });
}

// ---- queries ------------------------------------------------------------------------

NodeRef primHeading(NodeRef) {
    return makeFloat(world().heading());
}

NodeRef primPitch(NodeRef) {
    return makeFloat(world().pitch());
}

NodeRef primRoll(NodeRef) {
    return makeFloat(world().roll());
}

NodeRef primPos(NodeRef) {
    // pos and posxyz read the same reportedPosition; pos only leaves z out.
    return numberList(world().reportedPosition(), 2);
}

NodeRef primPosxyz(NodeRef) {
    return numberList(world().reportedPosition(), 3);
}

NodeRef primTowards(NodeRef inputs) {
    std::array<double, 2> xy{};
    if (!readNumberList(inputAt(inputs, 0), xy)) return gUnbound;
    return makeFloat(world().towards(xy[0], xy[1]));
}

NodeRef primTowardsxyz(NodeRef inputs) {
    std::array<double, 3> xyz{};
    if (!readNumberList(inputAt(inputs, 0), xyz)) return gUnbound;
    const auto angles = world().towardsXyz({xyz[0], xyz[1], xyz[2]});
    return makeList(makeFloat(angles[0]), makeFloat(angles[1]), makeFloat(angles[2]));
}

NodeRef primScrunch(NodeRef) {
    // Answered x first, the order in which setscrunch takes its inputs.
    return makeList(makeFloat(world().xScrunch()), makeFloat(world().yScrunch()));
}

NodeRef primSetscrunch(NodeRef inputs) {
    const auto xs = readGraphicsNumber(inputAt(inputs, 0));
    if (!xs) return gUnbound;
    const auto ys = readGraphicsNumber(inputAt(inputs, 1));
    if (!ys) return gUnbound;
    // Both values are set in one call after both have been read, so a bad second input leaves the
    // first unchanged too.
    world().setScrunch(*xs, *ys);
    return gUnbound;
}

// ---- showing, modes, clearing -------------------------------------------------------

template <void (TurtleWorld::*Action)()> NodeRef worldAction(NodeRef) {
    (world().*Action)();
    return gUnbound;
}

NodeRef primShownp(NodeRef) {
    return truthWord(world().current().shown);
}

// Written out because worldAction only takes members without parameters, and setBitmapTurtle needs
// a flag.
NodeRef primBitmapturtle(NodeRef) {
    world().setBitmapTurtle(true);
    return gUnbound;
}

NodeRef primNobitmapturtle(NodeRef) {
    world().setBitmapTurtle(false);
    return gUnbound;
}

// ---- choosing the turtle ------------------------------------------------------------

NodeRef primSetturtle(NodeRef inputs) {
    const auto number = readInteger(inputAt(inputs, 0));
    if (!number) return gUnbound;
    // Negative numbers down to kLightTurtle pass this test. Anything lower gets a message box and
    // then the Stopping error, instead of a recoverable error that asks for a replacement.
    if (*number < graphics::kLightTurtle) {
        host().showMessageBox(localise("Error"), localise("Bad Turtle Id"));
        return raiseError(ErrorKind::Stopping, kNil);
    }
    // The second input is optional. Without it ownPen stays empty, which is distinct from an
    // explicit false: setturtle 3 passes no value to selectTurtle, while a second input of false
    // passes false.
    const bool ownPenGiven = inputs && rest(inputs);
    std::optional<bool> ownPen;
    if (ownPenGiven) {
        // Negative turtles take no own-pen input, so giving one is reported as too much in the
        // parentheses. The test comes before readBoolean, so the value of that input does not
        // matter.
        if (*number < 0) return raiseError(ErrorKind::TooMuchInParens, kNil);
        ownPen = readBoolean(inputAt(inputs, 1));
        if (!ownPen) return gUnbound;
    }
    // No upper limit is checked here: a number the world fails to select is reported as running
    // out of memory.
    if (!world().selectTurtle(*number, ownPen)) return raiseError(ErrorKind::OutOfMemory, kNil);
    return gUnbound;
}

NodeRef primTurtle(NodeRef) {
    return makeInteger(world().turtles().currentNumber());
}

NodeRef primTurtles(NodeRef) {
    return makeInteger(world().turtles().highest());
}

void bindAll(std::initializer_list<const char*> names, PrimitiveFn function) {
    for (const char* name : names)
        bindPrimitive(name, function);
}

} // namespace

// Each name is bound on its own, so long and short forms such as forward and fd run the same
// function.
void registerTurtlePrimitives() {
    bindAll({"forward", "fd"}, primForward);
    bindAll({"back", "bk"}, primBack);
    bindAll({"right", "rt"}, primRight);
    bindAll({"left", "lt"}, primLeft);
    bindAll({"up", "uppitch"}, primUp);
    bindAll({"down", "downpitch"}, primDown);
    bindAll({"rightroll", "rr"}, primRightroll);
    bindAll({"leftroll", "lr"}, primLeftroll);
    bindAll({"setheading", "seth"}, primSetheading);
    bindPrimitive("setroll", primSetroll);
    bindPrimitive("setpitch", primSetpitch);
    bindPrimitive("heading", primHeading);
    bindPrimitive("roll", primRoll);
    bindPrimitive("pitch", primPitch);
    bindPrimitive("setpos", primSetpos);
    bindPrimitive("setposxyz", primSetposxyz);
    bindPrimitive("setxy", primSetxy);
    bindPrimitive("setxyz", primSetxyz);
    bindPrimitive("setx", primSetx);
    bindPrimitive("sety", primSety);
    bindPrimitive("setz", primSetz);
    bindPrimitive("pos", primPos);
    bindPrimitive("posxyz", primPosxyz);
    bindPrimitive("towards", primTowards);
    bindPrimitive("towardsxyz", primTowardsxyz);
    bindPrimitive("home", primHome);
    // worldAction is instantiated once per member function, which gives each of these commands a
    // plain function of its own to bind.
    bindAll({"showturtle", "st"}, worldAction<&TurtleWorld::showTurtle>);
    bindAll({"hideturtle", "ht"}, worldAction<&TurtleWorld::hideTurtle>);
    bindAll({"shown?", "shownp"}, primShownp);
    bindPrimitive("bitmapturtle", primBitmapturtle);
    bindPrimitive("nobitmapturtle", primNobitmapturtle);
    bindPrimitive("scrunch", primScrunch);
    bindPrimitive("setscrunch", primSetscrunch);
    bindPrimitive("wrap", worldAction<&TurtleWorld::wrap>);
    bindPrimitive("fence", worldAction<&TurtleWorld::fence>);
    bindPrimitive("window", worldAction<&TurtleWorld::window>);
    bindPrimitive("perspective", worldAction<&TurtleWorld::enterPerspective>);
    bindAll({"clearscreen", "cs"}, worldAction<&TurtleWorld::clearScreen>);
    bindPrimitive("clean", worldAction<&TurtleWorld::clean>);
    bindPrimitive("ellipsearc", primEllipsearc);
    bindPrimitive("setturtle", primSetturtle);
    bindPrimitive("turtle", primTurtle);
    bindPrimitive("turtles", primTurtles);
}

} // namespace kestrel
