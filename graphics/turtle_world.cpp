/*
 * Moves, turns and shows the turtles, and makes the one world the program uses. In the flat modes
 * a position is stored already multiplied by the scrunch and a move draws straight on the surface,
 * wrapping or stopping at an edge as the mode asks; in perspective it is stored unscrunched and
 * drawn segments go through the projection. A change to a turtle typically sits between
 * refreshTurtle(false), which reports the area it covers now, and refreshTurtle(true), which works
 * out and reports the new one. virtual_ and positionWrapped_ remember where a wrapped turtle would
 * stand on an endless plane, so that moveTo can continue from there.
 */
#include "graphics/turtle_world.h"

#include "core/texts.h"
#include "graphics/perspective_solid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::graphics {

namespace {

// The edge tests allow for the last bits of the crossing arithmetic, so that a move
// through a corner still finds its edge.
constexpr double kEdgeSlack = 1e-9;

// DBL_MAX stands in for the inverse of 0 because it is finite: a stored 0 times it is still 0,
// where 0 times infinity would be NaN.
double inverseOf(double scrunch) {
    return scrunch == 0.0 ? DBL_MAX : 1.0 / scrunch;
}

std::string formatNumber(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

PixelRect unite(PixelRect a, PixelRect b) {
    if (a.isEmpty()) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int clampToInt(std::int64_t v) {
    // Half the int range leaves room for the margins and picture sizes that shapeArea adds to the
    // result without overflow.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

} // namespace

TurtleWorld::TurtleWorld(const GraphicsOptions& options)
    : surface_(options.width, options.height,
               Palette(options.paletteMode, options.devicePaletteEntries)),
      expertMode_(options.expertMode) {
    // Gives turtle 0 a shape at once, so that the first refreshTurtle(false) already has an area
    // to report.
    updateShape(turtles_.current());
}

PenState& TurtleWorld::currentPen() {
    TurtleState& t = current();
    // A turtle without its own pen draws with the shared one, so a change made through this
    // reference then reaches the other turtles of that kind too.
    return t.ownPen ? t.pen : globalPen_;
}

bool TurtleWorld::insideBounds(double x, double y) const {
    // The edges count as inside: a turtle put on the opposite edge by a wrap must be able to go on
    // from there. A NaN coordinate fails and counts as outside.
    return x >= -halfWidth() && x <= halfWidth() && y >= -halfHeight() && y <= halfHeight();
}

Vec3 TurtleWorld::position() const {
    const TurtleState& t = turtles_.current();
    return {t.x, t.y, t.z};
}

void TurtleWorld::setVirtualToPosition() {
    virtual_ = position();
    positionWrapped_ = false;
}

// ---- drawing ------------------------------------------------------------------------

void TurtleWorld::drawFlat(SurfacePoint from, SurfacePoint to) {
    const TurtleState& t = current();
    if (t.penUp || t.special) return;
    surface_.drawSegment(from, to, currentPen());
}

void TurtleWorld::draw3(Vec3 from, Vec3 to) {
    const TurtleState& t = current();
    if (t.penUp || t.special || !projection_) return;
    const Vec3 a{from.x / kWorldScale, from.y / kWorldScale, from.z / kWorldScale};
    const Vec3 b{to.x / kWorldScale, to.y / kWorldScale, to.z / kWorldScale};
    // The end point is offered even when the projection then finds nothing visible, but not with
    // the pen up, since the return above comes first.
    projection_->captureVertex(b);
    if (const auto visible = projection_->projectSegment(a, b))
        surface_.drawSegment(visible->from, visible->to, currentPen());
}

// ---- moves --------------------------------------------------------------------------

MoveStatus TurtleWorld::forward(double distance) {
    refreshTurtle(false);
    MoveStatus status = MoveStatus::Done;
    if (perspective())
        forward3(distance);
    else
        status = forwardFlat(distance);
    refreshTurtle(true);
    return status;
}

MoveStatus TurtleWorld::forwardFlat(double distance) {
    // forwardFlat and leaveThroughEdge call each other, once per edge crossed, and wrapDepth_
    // counts the nesting. Beyond kMaxWrapDepth the rest of the distance is dropped and the move
    // still answers Done. An infinite or NaN distance moves nothing.
    if (wrapDepth_ > kMaxWrapDepth || !std::isfinite(distance)) return MoveStatus::Done;
    ++wrapDepth_;
    const MoveStatus status = forwardFlatStep(distance);
    --wrapDepth_;
    setVirtualToPosition();
    return status;
}

MoveStatus TurtleWorld::forwardFlatStep(double d) {
    TurtleState& t = current();
    const SurfacePoint start{t.x, t.y};
    const double h = t.heading * kDegreesToRadians;
    const double tx = t.x + std::sin(h) * d * xScrunch_;
    const double ty = t.y + std::cos(h) * d * yScrunch_;
    if (mode_ == BoundaryMode::Window || insideBounds(tx, ty)) {
        t.x = tx;
        t.y = ty;
        drawFlat(start, {tx, ty});
        publish(StatusItem::Position);
        return MoveStatus::Done;
    }
    const double x = t.x;
    const double y = t.y;
    const double w2 = halfWidth();
    const double h2 = halfHeight();
    const double slackX = kEdgeSlack * std::max(w2, 1.0);
    const double slackY = kEdgeSlack * std::max(h2, 1.0);
    const auto withinHeight = [&](double yc) { return yc >= -h2 - slackY && yc <= h2 + slackY; };
    const auto withinWidth = [&](double xc) { return xc >= -w2 - slackX && xc <= w2 + slackX; };
    // 1. The right edge, 2. the left edge, 3. the top edge, 4. the bottom edge: the first
    // one the path crosses inside the surface takes the move.
    if (tx > w2) {
        // The height at which the path meets the edge line. A vertical path divides by zero here,
        // and the resulting infinity or NaN fails withinHeight.
        const double yc = y + (ty - y) / (tx - x) * (w2 - x);
        if (withinHeight(yc)) {
            const double c = std::clamp(yc, -h2, h2);
            // What is left is the part of d beyond the edge. With a half width of 400, no scrunch,
            // x 390 and d 30 at heading 90, tx is 420 and 30 * 20 / 30 = 20 remains, which ends at
            // -380. From a start on the surface the fraction is positive, so a backward move keeps
            // its negative d.
            return leaveThroughEdge(start, {w2, c}, {-w2, c}, d * (tx - w2) / (tx - x));
        }
    }
    if (tx < -w2) {
        const double yc = y + (ty - y) / (tx - x) * (-w2 - x);
        if (withinHeight(yc)) {
            const double c = std::clamp(yc, -h2, h2);
            return leaveThroughEdge(start, {-w2, c}, {w2, c}, d * (-w2 - tx) / (x - tx));
        }
    }
    if (ty > h2) {
        const double xc = x + (tx - x) / (ty - y) * (h2 - y);
        if (withinWidth(xc)) {
            const double c = std::clamp(xc, -w2, w2);
            return leaveThroughEdge(start, {c, h2}, {c, -h2}, d * (ty - h2) / (ty - y));
        }
    }
    if (ty < -h2) {
        const double xc = x + (tx - x) / (y - ty) * (y + h2);
        if (withinWidth(xc)) {
            const double c = std::clamp(xc, -w2, w2);
            return leaveThroughEdge(start, {c, -h2}, {c, h2}, d * (-h2 - ty) / (y - ty));
        }
    }
    return leaveWithoutCrossing(start, tx, ty);
}

MoveStatus TurtleWorld::leaveThroughEdge(SurfacePoint start, SurfacePoint edge,
                                         SurfacePoint opposite, double remaining) {
    TurtleState& t = current();
    drawFlat(start, edge);
    publish(StatusItem::Position);
    // Here fence leaves the turtle on the edge with the line drawn up to it; moveTo, by contrast,
    // refuses an outside target without moving.
    if (mode_ == BoundaryMode::Fence) {
        t.x = edge.x;
        t.y = edge.y;
        return MoveStatus::OutOfBounds;
    }
    // The jump to the opposite edge draws nothing; forwardFlat then makes the rest of the move at
    // the same heading, and may cross further edges.
    t.x = opposite.x;
    t.y = opposite.y;
    return forwardFlat(remaining);
}

// Only a turtle that already stands outside the surface (left there by `window` mode)
// can miss every edge: it moves along its path as it would in `window` mode, except
// that `fence` refuses the move.
MoveStatus TurtleWorld::leaveWithoutCrossing(SurfacePoint start, double tx, double ty) {
    if (mode_ == BoundaryMode::Fence) return MoveStatus::OutOfBounds;
    TurtleState& t = current();
    t.x = tx;
    t.y = ty;
    drawFlat(start, {tx, ty});
    publish(StatusItem::Position);
    return MoveStatus::Done;
}

void TurtleWorld::forward3(double distance) {
    if (!std::isfinite(distance)) return;
    // Column 1 is the forward axis, of length 1, so distance is in world units and the scrunch
    // plays no part.
    const Vec3 axis = current().orientation.column(1);
    const Vec3 p = position();
    moveTo3({p.x + distance * axis.x, p.y + distance * axis.y, p.z + distance * axis.z});
}

MoveStatus TurtleWorld::moveTo(double x, double y) {
    TurtleState& t = current();
    const SurfacePoint start{t.x, t.y};
    const double tx = x * xScrunch_;
    const double ty = y * yScrunch_;
    const bool out = !insideBounds(tx, ty);
    if (mode_ == BoundaryMode::Fence && out) return MoveStatus::OutOfBounds;
    // A straight line will do unless the target is outside or the last moveTo ended outside. With
    // a half width of 400 and no scrunch, moving to x 450 shows the turtle at -350; going on to
    // 390 then walks 60 to the left from 450, across the edge, and not 740 to the right.
    if (mode_ != BoundaryMode::Wrap || (!out && !positionWrapped_)) {
        t.x = tx;
        t.y = ty;
        setVirtualToPosition();
        drawFlat(start, {tx, ty});
        publish(StatusItem::Position);
        return MoveStatus::Done;
    }
    // Wrapping: walk from the virtual position toward the target, so that the drawing
    // wraps exactly as a forward move along the same path would.
    const double savedHeading = t.heading;
    const double vx = virtual_.x * inverseXScrunch_;
    const double vy = virtual_.y * inverseYScrunch_;
    t.heading = [&] {
        const double dx = x - vx;
        const double dy = y - vy;
        if (dx == 0 && dy == 0) return 0.0;
        // m is the angle counter-clockwise from the x axis; atan covers only the right half, so
        // the left half adds 180. For dx -1 and dy 1 it is -45 + 180 = 135, and 90 - 135 + 360
        // gives heading 315.
        double m = dx != 0 ? std::atan(dy / dx) * kRadiansToDegrees : (dy >= 0 ? 90.0 : -90.0);
        if (dx < 0) m = std::fmod(m + 180.0, 360.0);
        const double heading = 90.0 - m;
        return heading < 0 ? heading + 360.0 : heading;
    }();
    const MoveStatus status = forwardFlat(std::hypot(x - vx, y - vy));
    current().heading = savedHeading;
    // These must follow the walk: forwardFlat ends by setting virtual_ to the wrapped position,
    // which would lose a target beyond the edge.
    virtual_ = {tx, ty, current().z};
    positionWrapped_ = out;
    return status;
}

void TurtleWorld::moveTo3(Vec3 to) {
    const Vec3 from = position();
    TurtleState& t = current();
    t.x = to.x;
    t.y = to.y;
    t.z = to.z;
    setVirtualToPosition();
    draw3(from, to);
    publish(StatusItem::Position);
}

MoveStatus TurtleWorld::setPosition(std::optional<double> x, std::optional<double> y,
                                    std::optional<double> z) {
    // A coordinate not given keeps its value. The present ones are taken in user units because
    // moveTo multiplies by the scrunch again; in the flat modes z is ignored.
    const Vec3 now = userPosition();
    refreshTurtle(false);
    MoveStatus status = MoveStatus::Done;
    if (perspective())
        moveTo3({x.value_or(now.x), y.value_or(now.y), z.value_or(now.z)});
    else
        status = moveTo(x.value_or(now.x), y.value_or(now.y));
    refreshTurtle(true);
    return status;
}

MoveStatus TurtleWorld::home() {
    // Forgetting the wrapped state makes moveTo draw straight to the centre, instead of walking
    // back over the edges crossed before.
    positionWrapped_ = false;
    const MoveStatus status = setPosition(0.0, 0.0, 0.0);
    refreshTurtle(false);
    TurtleState& t = current();
    t.heading = 0;
    t.orientation = Matrix3{};
    refreshTurtle(true);
    publishAngles();
    return status;
}

// ---- turns --------------------------------------------------------------------------

void TurtleWorld::right(double degrees) {
    const double a = normalizeAngle(degrees);
    refreshTurtle(false);
    TurtleState& t = current();
    t.heading = normalizeAngle(t.heading + a);
    if (perspective()) t.orientation = t.orientation * rotationAboutUp(a);
    publishAngles();
    refreshTurtle(true);
}

void TurtleWorld::up(double degrees) {
    const double a = normalizeAngle(degrees);
    refreshTurtle(false);
    TurtleState& t = current();
    t.orientation = t.orientation * rotationAboutRight(a);
    publishAngles();
    refreshTurtle(true);
}

void TurtleWorld::rightRoll(double degrees) {
    const double a = normalizeAngle(degrees);
    refreshTurtle(false);
    TurtleState& t = current();
    t.orientation = t.orientation * rotationAboutForward(a);
    publishAngles();
    refreshTurtle(true);
}

void TurtleWorld::setHeading(double degrees) {
    if (perspective()) {
        // From 350 to 10 the difference is -340, which right turns into 20. The flat heading is
        // turned by the same amount, not set to the angle.
        right(normalizeAngle(degrees) - heading());
        return;
    }
    refreshTurtle(false);
    current().heading = normalizeAngle(degrees);
    publishAngles();
    refreshTurtle(true);
}

// The angles read from the orientation decompose it as roll, then pitch, then heading
// applied in the world's frame: orientation = Ry(roll) Rx(pitch) Rz(heading). A right turn
// by the difference reaches a heading exactly; roll and pitch are reached by building the
// orientation again from the three angles with the one asked for, so that the angle read
// back is the angle set and the other two stay as they were.
void TurtleWorld::setRoll(double degrees) {
    setOrientationAngles(std::nullopt, normalizeAngle(degrees));
}

void TurtleWorld::setPitch(double degrees) {
    setOrientationAngles(normalizeAngle(degrees), std::nullopt);
}

void TurtleWorld::setOrientationAngles(std::optional<double> pitch, std::optional<double> roll) {
    refreshTurtle(false);
    TurtleState& t = current();
    const double h = headingOf(t.orientation);
    const double p = pitch.value_or(pitchOf(t.orientation));
    const double r = roll.value_or(rollOf(t.orientation));
    t.orientation = rotationAboutForward(r) * rotationAboutRight(p) * rotationAboutUp(h);
    publishAngles();
    refreshTurtle(true);
}

double TurtleWorld::heading() const {
    const TurtleState& t = turtles_.current();
    return perspective() ? headingOf(t.orientation) : t.heading;
}

double TurtleWorld::pitch() const {
    // Outside perspective the answer is 0 even if the matrix has been pitched; the tilt appears on
    // entering perspective.
    return perspective() ? pitchOf(turtles_.current().orientation) : 0.0;
}

double TurtleWorld::roll() const {
    return perspective() ? rollOf(turtles_.current().orientation) : 0.0;
}

// ---- queries ------------------------------------------------------------------------

// In perspective positions are kept unscrunched, so they report as they are.
Vec3 TurtleWorld::userPosition() const {
    const Vec3 p = position();
    if (perspective()) return p;
    return {p.x * inverseXScrunch_, p.y * inverseYScrunch_, p.z * inverseZScrunch_};
}

Vec3 TurtleWorld::reportedPosition() const {
    const Vec3 p = userPosition();
    return {roundForOutput(p.x, expertMode_), roundForOutput(p.y, expertMode_),
            roundForOutput(p.z, expertMode_)};
}

double TurtleWorld::towards(double x, double y) const {
    const Vec3 c = userPosition();
    if (x == c.x && y == c.y) return 0.0;
    double m;
    if (x != c.x) {
        m = std::atan((y - c.y) / (x - c.x)) * kRadiansToDegrees;
        if (x < c.x) m = std::fmod(m + 180.0, 360.0);
    } else {
        m = y >= c.y ? 90.0 : -90.0;
    }
    const double heading = 90.0 - m;
    return heading < 0 ? heading + 360.0 : heading;
}

std::array<double, 3> TurtleWorld::towardsXyz(Vec3 target) const {
    const Vec3 p = position();
    Vec3 v{target.x - p.x, target.y - p.y, target.z - p.z};
    const auto normalise = [](Vec3& u) {
        double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        // Keeps the division defined for a zero vector, which stays zero: a target at the turtle
        // itself then gives 90, 0, 90.
        if (std::fabs(length) < 1e-25) length = 1e-25;
        u = {u.x / length, u.y / length, u.z / length};
    };
    normalise(v);
    // u is the angle from the world's y axis; w is then measured from the x axis in the x-z plane,
    // negative for positive z. A target along +z gives -90, 0, 90. The clamp is needed because
    // rounding can push a component just past 1, where acos is NaN.
    const double u = std::acos(std::clamp(v.y, -1.0, 1.0)) * kRadiansToDegrees;
    v.y = 0;
    normalise(v);
    double w = std::acos(std::clamp(v.x, -1.0, 1.0)) * kRadiansToDegrees;
    if (v.z > 0) w = -w;
    return {w, 0.0, u};
}

std::optional<PixelPoint> TurtleWorld::turtlePixel() {
    return turtlePixelOf(turtles_.currentNumber());
}

std::optional<PixelPoint> TurtleWorld::turtlePixelOf(int number) {
    const TurtleState& t = turtles_.at(number);
    if (!perspective()) return surface_.pixelOf({t.x, t.y});
    if (!projection_) return std::nullopt;
    const auto p =
        projection_->projectPoint({t.x / kWorldScale, t.y / kWorldScale, t.z / kWorldScale});
    if (!p) return std::nullopt;
    return surface_.pixelOf(*p);
}

// ---- modes, clearing, scrunch -------------------------------------------------------

void TurtleWorld::clear(bool resetTurtles, bool erasePicture) {
    if (projection_) projection_->clearPolygons();
    publish(StatusItem::Vectors);
    // Must come before resetToFirst, which throws away the shapes that tell the view where the
    // other turtles stood.
    if (resetTurtles) refreshAllTurtles(false);
    if (erasePicture) surface_.clearPicture();
    if (resetTurtles) {
        turtles_.resetToFirst();
        virtual_ = {};
        positionWrapped_ = false;
        publishEverything();
    }
    refreshTurtle(true);
}

void TurtleWorld::wrap() {
    clear(true, false);
    refreshTurtle(false);
    mode_ = BoundaryMode::Wrap;
    refreshTurtle(true);
}

void TurtleWorld::setFlatMode(BoundaryMode mode) {
    refreshTurtle(false);
    mode_ = mode;
    refreshTurtle(true);
}

void TurtleWorld::enterPerspective() {
    refreshTurtle(false);
    mode_ = BoundaryMode::Perspective;
    // The special turtles go back to their starting places and the projection takes its view from
    // them before the turtle's shape is worked out, since that shape is projected through the new
    // view.
    turtles_.resetSpecialTurtles();
    if (projection_)
        projection_->enterPerspective(turtles_.at(kEyeTurtle), turtles_.at(kTargetTurtle),
                                      turtles_.at(kLightTurtle));
    refreshTurtle(true);
    publishAngles();
}

void TurtleWorld::setScrunch(double xs, double ys) {
    refreshTurtle(false);
    xScrunch_ = xs;
    yScrunch_ = ys;
    // Stored positions are not rescaled, so the turtle stays where it is on the surface and its
    // user coordinates change: a stored x of 100 reads 100 with xs 1 and 50 with xs 2.
    inverseXScrunch_ = inverseOf(xs);
    inverseYScrunch_ = inverseOf(ys);
    inverseZScrunch_ = inverseOf(zScrunch_);
    refreshTurtle(true);
}

// ---- showing ------------------------------------------------------------------------

void TurtleWorld::showTurtle() {
    TurtleState& t = current();
    if (t.shown || t.special) return;
    t.shown = true;
    publish(StatusItem::Shown);
    refreshTurtle(true);
}

void TurtleWorld::hideTurtle() {
    TurtleState& t = current();
    if (!t.shown) return;
    // Must precede clearing the flag, because refresh does nothing for a hidden turtle and the old
    // area would not be reported.
    refreshTurtle(false);
    t.shown = false;
    publish(StatusItem::Shown);
}

void TurtleWorld::setBitmapTurtle(bool picture) {
    refreshTurtle(false);
    current().bitmapRop = picture ? kBitmapRopCopy : 0;
    refreshTurtle(true);
}

bool TurtleWorld::selectTurtle(std::int64_t number, std::optional<bool> ownPen) {
    // Every table turtle is refreshed on both sides, as the call may create several shown turtles
    // at once; the second pass also runs after a failure, when nothing has changed.
    refreshAllTurtles(false);
    const bool selected = turtles_.select(number, ownPen.value_or(false));
    // select gives the flag only to turtles it creates; this also applies it to an existing one.
    // Without a value an existing turtle keeps its pen choice and a new one uses the shared pen.
    if (selected && ownPen && number >= 0) current().ownPen = *ownPen;
    refreshAllTurtles(true);
    if (!selected) return false;
    // The virtual position is held once for the world, not per turtle, so it must restart at the
    // newly chosen one.
    setVirtualToPosition();
    publishEverything();
    return true;
}

// ---- the arc ------------------------------------------------------------------------

SurfacePoint TurtleWorld::ellipsePoint(double t, double r1, double r2, Vec3 centre) const {
    const double radians = t * kDegreesToRadians;
    // Angle 0 lies behind the turtle and the angle grows clockwise: at heading 0 with positive
    // radii, t 0 is below the centre, 90 to the left and 180 above. r1 runs across the turtle and
    // r2 along its heading.
    const double xl = -r1 * std::sin(radians);
    const double yl = -r2 * std::cos(radians);
    const double h = turtles_.current().heading * kDegreesToRadians;
    return {centre.x + xl * std::cos(h) + yl * std::sin(h),
            centre.y - xl * std::sin(h) + yl * std::cos(h)};
}

MoveStatus TurtleWorld::ellipseArc(double angle, double r1, double r2, double start,
                                   const std::function<bool()>& shouldStop) {
    // 1. No more than one full turn.
    if (std::fabs(angle) > 360.0) angle = 360.0;
    // 2. Hide the turtle while drawing; keep what the arc changes.
    TurtleState& t = current();
    const bool wasShown = t.shown;
    if (wasShown) hideTurtle();
    const Vec3 savedPosition = position();
    const bool savedPenUp = t.penUp;
    const Vec3 centre = userPosition();
    const Matrix3 orientation = t.orientation;
    // 3. The number of steps grows with the arc's length.
    const double steps = std::trunc(std::fabs(angle * std::max(r1, r2) * 0.005));
    // An angle of 360 with radius 100 gives 180 steps of 2 degrees. A short arc or a NaN gets one
    // step, and the cap keeps the cast within range.
    const std::int64_t n = std::isnan(steps) || steps < 1 ? 1
                           : steps > 2147483647.0         ? 2147483647
                                                          : static_cast<std::int64_t>(steps);
    const double step = angle / static_cast<double>(n);
    // 4. A point of the arc, in user units (flat) or world coordinates (perspective).
    const auto moveToAngle = [&](double a) {
        const SurfacePoint flat = ellipsePoint(a, r1, r2, centre);
        const double radians = a * kDegreesToRadians;
        const Vec3 local{-r1 * std::sin(radians), -r2 * std::cos(radians), 0};
        const Vec3 offset = orientation * local;
        return moveToArcPoint(flat, {savedPosition.x + offset.x, savedPosition.y + offset.y,
                                     savedPosition.z + offset.z});
    };
    // 5. n + 1 points, the first reached with the pen up.
    MoveStatus status = MoveStatus::Done;
    double a = start;
    bool stopped = false;
    // Repeated adding of step gathers rounding error, which is why the end point is visited once
    // more from start + angle.
    for (std::int64_t i = 0; i <= n; ++i, a += step) {
        // The pen is up for the first point, so no line runs from the centre to the arc.
        current().penUp = i == 0 ? true : savedPenUp;
        status = moveToAngle(a);
        if (status != MoveStatus::Done || shouldStop()) {
            stopped = true;
            break;
        }
    }
    // 6. The exact end point.
    if (!stopped) status = moveToAngle(start + angle);
    // 7. Put the turtle back as it was.
    TurtleState& back = current();
    back.penUp = savedPenUp;
    back.x = savedPosition.x;
    back.y = savedPosition.y;
    back.z = savedPosition.z;
    publish(StatusItem::Position);
    // showTurtle refreshes by itself. The other branch matters for a special turtle, whose refresh
    // hands the restored position to the projection; for a hidden one it does nothing.
    if (wasShown)
        showTurtle();
    else
        refreshTurtle(true);
    setVirtualToPosition();
    return status;
}

MoveStatus TurtleWorld::moveToArcPoint(SurfacePoint flat, Vec3 world) {
    if (perspective()) {
        moveTo3(world);
        return MoveStatus::Done;
    }
    return moveTo(flat.x, flat.y);
}

// ---- refreshing ---------------------------------------------------------------------

void TurtleWorld::refreshTurtle(bool show) {
    refresh(turtles_.currentNumber(), show);
}

void TurtleWorld::refreshAllTurtles(bool show) {
    for (int n = 0; n <= turtles_.highest(); ++n)
        refresh(n, show);
    if (turtles_.currentNumber() < 0) refresh(turtles_.currentNumber(), show);
}

void TurtleWorld::refresh(int number, bool show) {
    TurtleState& t = turtles_.at(number);
    if (t.special) {
        if (show) viewChanged();
        return;
    }
    if (!t.shown) return;
    if (show && t.bitmapRop != 0 && !surface_.view() && unpaintedPictureCheck_)
        unpaintedPictureCheck_(number);
    // With show false the stored shape is still the one last computed, so shapeArea answers the
    // old area; that is why callers refresh before they change a record.
    if (show) updateShape(t);
    if (const auto area = shapeArea(t, number); area && surface_.view())
        surface_.view()->turtleShapesChanged(*area);
}

void TurtleWorld::viewChanged() {
    if (projection_)
        projection_->viewChanged(turtles_.at(kEyeTurtle), turtles_.at(kTargetTurtle),
                                 turtles_.at(kLightTurtle));
}

void TurtleWorld::updateShape(TurtleState& t) {
    const auto store = [&](TurtleSegment& segment, SurfacePoint a, SurfacePoint b) {
        const PixelPoint pa = surface_.pixelOf(a);
        const PixelPoint pb = surface_.pixelOf(b);
        segment = {clampToInt(pa.x), clampToInt(pa.y), clampToInt(pb.x), clampToInt(pb.y), true};
    };
    if (mode_ != BoundaryMode::Perspective) {
        const double h = t.heading * kDegreesToRadians;
        const double c = std::cos(h);
        const double s = std::sin(h);
        // Turns a shape point clockwise by the heading and puts it at the turtle: at heading 90
        // the tip (0, 16) lands 16 to the right. The scrunch is not applied, so the triangle keeps
        // its size.
        const auto place = [&](ShapePoint p) {
            return SurfacePoint{p.x * c + p.y * s + t.x, -p.x * s + p.y * c + t.y};
        };
        for (std::size_t i = 0; i < 3; ++i)
            store(t.shape[i], place(kTurtleShape[i].from), place(kTurtleShape[i].to));
        t.shape[3].valid = false;
        return;
    }
    const auto place = [&](ShapePoint p) {
        const Vec3 w = t.orientation * Vec3{p.x, p.y, 0};
        return Vec3{(w.x + t.x) / kWorldScale, (w.y + t.y) / kWorldScale,
                    (w.z + t.z) / kWorldScale};
    };
    for (std::size_t i = 0; i < kTurtleShape.size(); ++i) {
        // Starts invalid, so a line the projection clips away, or any line while there is no
        // projection, takes no part in shapeArea.
        t.shape[i].valid = false;
        if (!projection_) continue;
        const auto visible =
            projection_->projectSegment(place(kTurtleShape[i].from), place(kTurtleShape[i].to));
        if (visible) store(t.shape[i], visible->from, visible->to);
    }
}

std::optional<PixelRect> TurtleWorld::shapeArea(const TurtleState& t, int number) {
    if (t.bitmapRop != 0 && pictureTurtleSize_) {
        const auto size = pictureTurtleSize_(number);
        std::optional<PixelPoint> at;
        if (size) {
            const TurtleState& saved = turtles_.current();
            // turtlePixel knows only the current turtle and also works in perspective; another
            // picture turtle in perspective has no point here and falls back to the box of its
            // lines.
            if (&saved == &t)
                at = turtlePixel();
            else if (!perspective())
                at = surface_.pixelOf({t.x, t.y});
        }
        if (size && at) {
            const int x = clampToInt(at->x);
            const int y = clampToInt(at->y);
            // The turtle's pixel is the lower left corner of the picture. For pixel (100, 200) and
            // a 32 by 32 picture the area is 99, 168, 133, 202.
            return PixelRect{x - 1, y - size->height, x + size->width + 1, y + 2};
        }
    }
    PixelRect box;
    for (const TurtleSegment& s : t.shape) {
        if (!s.valid) continue;
        box = unite(box, {std::min(s.x0, s.x1) - 1, std::min(s.y0, s.y1) - 1,
                          std::max(s.x0, s.x1) + 2, std::max(s.y0, s.y1) + 2});
    }
    if (box.isEmpty()) return std::nullopt;
    return box;
}

// ---- status -------------------------------------------------------------------------

void TurtleWorld::publishAngles() const {
    publish(StatusItem::Heading);
    publish(StatusItem::Pitch);
    publish(StatusItem::Roll);
}

void TurtleWorld::publishEverything() const {
    publish(StatusItem::Position);
    publishAngles();
    publish(StatusItem::Shown);
    publish(StatusItem::PenUpDown);
    publish(StatusItem::PenMode);
    publish(StatusItem::PenSize);
    publish(StatusItem::TurtleNumber);
}

std::string TurtleWorld::statusText(StatusItem item) const {
    const TurtleState& t = turtles_.current();
    const PenState& pen = t.ownPen ? t.pen : globalPen_;
    const auto rgbText = [](Rgb c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    };
    switch (item) {
    case StatusItem::Position:
        // These are the stored coordinates, rounded to whole numbers; unlike in reportedPosition,
        // the scrunch is not taken out.
        return formatNumber("%1.0f", t.x) + "," + formatNumber("%1.0f", t.y) + "," +
               formatNumber("%1.0f", t.z);
    case StatusItem::Heading: return formatNumber("%1.2f", heading());
    case StatusItem::Pitch: return formatNumber("%1.2f", pitch());
    case StatusItem::Roll: return formatNumber("%1.2f", roll());
    case StatusItem::Shown: return localise(t.shown ? "Shown" : "Hidden");
    case StatusItem::PenUpDown: return localise(t.penUp ? "Up" : "Down");
    case StatusItem::TurtleNumber: return std::to_string(turtles_.currentNumber());
    case StatusItem::PenMode:
        switch (pen.mode()) {
        case PenMode::Erase: return localise("Erase");
        case PenMode::Reverse: return localise("Reverse");
        case PenMode::Paint: return localise("Normal");
        }
        return {};
    case StatusItem::PenSize: return std::to_string(pen.width);
    case StatusItem::PenColour: return rgbText(pen.colour());
    case StatusItem::FloodColour: return rgbText(surface_.floodColour().rgb);
    case StatusItem::ScreenColour: return rgbText(surface_.screenColour().rgb);
    case StatusItem::Palette: return std::to_string(surface_.palette().size());
    case StatusItem::Vectors:
        // While there are perspective polygons the status window counts them instead.
        if (const std::int32_t polygons = polygonCount(); polygons > 0)
            return std::to_string(polygons);
        return std::to_string(surface_.segmentCount());
    }
    return {};
}

// ---- the program's world ------------------------------------------------------------

namespace {

// The world is made when first used: a program that never draws does not pay for
// clearing a picture of a million pixels at start-up.
struct WorldSlot {
    std::unique_ptr<TurtleWorld> world;
    // Built on the world's surface, so it must go before the world does. Members are destroyed in
    // reverse order, so this holds as long as it is declared after world.
    std::unique_ptr<TThreeDSolid> solid;
    std::optional<GraphicsOptions> options;
    std::vector<std::function<void(TurtleWorld&)>> setUps;
};

WorldSlot& worldSlot() {
    static WorldSlot slot;
    return slot;
}

} // namespace

TurtleWorld& turtleWorld() {
    auto& slot = worldSlot();
    if (!slot.world) {
        slot.world = slot.options ? std::make_unique<TurtleWorld>(*slot.options)
                                  : std::make_unique<TurtleWorld>();
        slot.solid = std::make_unique<TThreeDSolid>(slot.world->surface());
        slot.world->setProjection(slot.solid.get());
        // The world is in the slot before the set-ups run, so one that calls turtleWorld() gets
        // this same world. A set-up must not add another, since growing the vector would upset the
        // loop over it.
        for (const auto& setUp : slot.setUps)
            setUp(*slot.world);
    }
    return *slot.world;
}

TThreeDSolid& threeDSolid() {
    turtleWorld();
    return *worldSlot().solid;
}

void addWorldSetUp(std::function<void(TurtleWorld&)> setUp) {
    // A set-up added after the world was made is first run on the next world, after
    // configureGraphics.
    worldSlot().setUps.push_back(std::move(setUp));
}

void configureGraphics(const GraphicsOptions& options) {
    auto& slot = worldSlot();
    // The solid goes first because it uses the world's surface. References from turtleWorld() or
    // threeDSolid() end here; the next use builds a new world with these options and runs all the
    // set-ups again.
    slot.solid.reset();
    slot.world.reset();
    slot.options = options;
}

} // namespace kestrel::graphics
