/*
 * Builds rotation matrices, reads heading, pitch and roll back out of an orientation, and keeps
 * the turtle records. The three angle readers share one decomposition and one test for the case
 * where heading and roll merge. Ordinary turtles sit in a vector that grows in select and shrinks
 * in resetToFirst, so a reference obtained from the table must not be kept across either call; the
 * special turtles sit in a fixed array.
 */
#include "graphics/turtle_state.h"

#include <cmath>
#include <new>
#include <numbers>

namespace kestrel::graphics {

Vec3 Matrix3::operator*(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
    Matrix3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[static_cast<std::size_t>(r * 3 + c)] =
                at(r, 0) * other.at(0, c) + at(r, 1) * other.at(1, c) + at(r, 2) * other.at(2, c);
    return product;
}

// The second column is the new forward axis: 90 degrees gives (1, 0, 0), a clockwise quarter turn
// from (0, 1, 0).
Matrix3 rotationAboutUp(double degrees) {
    const double c = std::cos(degrees * kDegreesToRadians);
    const double s = std::sin(degrees * kDegreesToRadians);
    return {{c, s, 0, -s, c, 0, 0, 0, 1}};
}

Matrix3 rotationAboutRight(double degrees) {
    const double c = std::cos(degrees * kDegreesToRadians);
    const double s = std::sin(degrees * kDegreesToRadians);
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
}

Matrix3 rotationAboutForward(double degrees) {
    const double c = std::cos(degrees * kDegreesToRadians);
    const double s = std::sin(degrees * kDegreesToRadians);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}

double normalizeAngle(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative remainder rounds up to exactly 360, which is not a heading; and a
    // negative multiple of 360 leaves -0, which would print as -0.
    return r >= 360.0 || r == 0.0 ? 0.0 : r;
}

double snapAngle(double degrees) {
    const double r = std::fmod(degrees, 360.0);
    // Rounding noise on either side of a full turn reads as 0: -1e-13 and 360 - 1e-13 both do.
    if (std::fabs(r) < kSnapTolerance || std::fabs(r - 360.0) < kSnapTolerance) return 0.0;
    return r < 0 ? r + 360.0 : r;
}

namespace {

// Element (1, 2) is minus the sine of the pitch. Near 1 or -1 the cosine vanishes and roll and
// heading cannot be told apart, so headingOf takes the whole turn and rollOf answers 0.
bool pointsStraightUpOrDown(const Matrix3& o) {
    return 1.0 - std::fabs(o.at(1, 2)) < kSnapTolerance;
}

} // namespace

double headingOf(const Matrix3& o) {
    const double radians = pointsStraightUpOrDown(o) ? std::atan2(o.at(0, 1), o.at(0, 0))
                                                     : std::atan2(-o.at(1, 0), o.at(1, 1));
    return snapAngle(radians * kRadiansToDegrees);
}

double rollOf(const Matrix3& o) {
    if (pointsStraightUpOrDown(o)) return 0.0;
    return snapAngle(std::atan2(o.at(0, 2), o.at(2, 2)) * kRadiansToDegrees);
}

double pitchOf(const Matrix3& o) {
    if (pointsStraightUpOrDown(o)) return o.at(1, 2) >= 0 ? 270.0 : 90.0;
    const double q = std::atan2(-o.at(0, 2), o.at(2, 2));
    // k is the length of the pair (0, 2), (2, 2), found by dividing by the cosine, or by the sine
    // when the cosine is near zero. It is not negative, so the pitch reads from 270 through 0 to
    // 90.
    const double k = std::fabs(std::fabs(q) - std::numbers::pi / 2) >= kSnapTolerance
                         ? o.at(2, 2) / std::cos(q)
                         : o.at(0, 2) / std::sin(-q);
    return snapAngle(std::atan2(-o.at(1, 2), k) * kRadiansToDegrees);
}

double roundForOutput(double v, bool expertMode) {
    if (expertMode) return v;
    const double cut = std::trunc(v * 1e6) * 1e-6;
    return cut == 0.0 ? 0.0 : cut;
}

TurtleState newSpecialTurtle(int number) {
    TurtleState t;
    t.special = true;
    t.shown = false;
    switch (number) {
    case kEyeTurtle:
        t.x = 400;
        t.y = 400;
        t.z = 600;
        break;
    case kLightTurtle: t.z = 1000; break;
    default: break;
    }
    return t;
}

TurtleTable::TurtleTable() : turtles_(1) {
    resetSpecialTurtles();
}

TurtleState& TurtleTable::at(int number) {
    // -1, -2 and -3 map to slots 0, 1 and 2; the number is not checked here.
    if (number < 0) return specials_[static_cast<std::size_t>(-number - 1)];
    return turtles_[static_cast<std::size_t>(number)];
}

TurtleState* TurtleTable::currentRecord() {
    return &at(current_);
}

bool TurtleTable::select(std::int64_t number, bool ownPenForNew) {
    if (number < kLightTurtle || number >= kMaxTurtles) return false;
    if (number > highest()) {
        if ((number + 1) * static_cast<std::int64_t>(sizeof(TurtleState)) > kTurtleMemoryBudget)
            return false;
        try {
            TurtleState fresh;
            fresh.ownPen = ownPenForNew;
            // Done before current_ moves, so a failed allocation leaves the old selection
            // standing.
            turtles_.resize(static_cast<std::size_t>(number) + 1, fresh);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    current_ = static_cast<int>(number);
    return true;
}

void TurtleTable::resetToFirst() {
    const TurtleState old = turtles_.front();
    turtles_.resize(1);
    turtles_.shrink_to_fit();
    TurtleState& first = turtles_.front();
    first = TurtleState{};
    first.shown = old.shown;
    first.penUp = old.penUp;
    current_ = 0;
}

void TurtleTable::resetSpecialTurtles() {
    for (int n = kEyeTurtle; n >= kLightTurtle; --n)
        at(n) = newSpecialTurtle(n);
}

} // namespace kestrel::graphics
