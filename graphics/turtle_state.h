// The turtles: one record per turtle, the table that holds them, and the rotation
// arithmetic of their orientation.
//
// A turtle has a flat heading in degrees (0 up the screen, growing clockwise, always in
// [0, 360)) and a 3x3 orientation matrix whose columns are its right, forward and up axes
// in world coordinates. The flat turns (right, left) change the heading in every mode and
// the matrix only in perspective; pitch and roll change the matrix in every mode. Every
// rotation multiplies the matrix on the right, so the turtle turns about its own axes.
//
// The table holds turtles 0 ... highest; the three special turtles -1 (eye), -2 (target)
// and -3 (light) live apart from it. They never draw and are never shown. The current
// turtle is always one of these; the table never shrinks below one record.
#pragma once

#include "graphics/pen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kestrel::graphics {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kSnapTolerance = 1e-12;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Row by row: m[0] m[1] m[2] is the first row (m11 m12 m13).
struct Matrix3 {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    double at(int row, int column) const { return m[static_cast<std::size_t>(row * 3 + column)]; }
    Vec3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }
    Vec3 operator*(Vec3 v) const;
    Matrix3 operator*(const Matrix3& other) const;
    friend bool operator==(const Matrix3&, const Matrix3&) = default;
};

// The rotations by an angle in degrees about the turtle's up, right and forward axes.
Matrix3 rotationAboutUp(double degrees);
Matrix3 rotationAboutRight(double degrees);
Matrix3 rotationAboutForward(double degrees);

// The positive remainder by 360.
double normalizeAngle(double degrees);
// An angle read back from a matrix, snapped to 0 within the tolerance and put in [0, 360).
double snapAngle(double degrees);
double headingOf(const Matrix3& orientation);
double pitchOf(const Matrix3& orientation);
double rollOf(const Matrix3& orientation);

// Output coordinates are cut toward zero to six decimals, and -0 reads 0; in expert mode
// they pass unchanged.
double roundForOutput(double v, bool expertMode);

// One line of the turtle's shape in picture pixels.
struct TurtleSegment {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    bool valid = false;
};

constexpr std::uint32_t kBitmapRopCopy = 0xCC0020;

struct TurtleState {
    Matrix3 orientation;
    double x = 0;
    double y = 0;
    double z = 0;
    double heading = 0;
    std::uint32_t bitmapRop = 0;
    bool shown = true;
    bool penUp = false;
    bool special = false;
    bool ownPen = false;
    PenState pen;
    std::array<TurtleSegment, 4> shape;
};

// A point of the turtle shape in turtle-local units (x right, y forward).
struct ShapePoint {
    double x;
    double y;
};
struct ShapeLine {
    ShapePoint from;
    ShapePoint to;
};
// Lines 0 to 2 make the triangle of every mode; line 3 marks the up side in perspective.
constexpr std::array<ShapeLine, 4> kTurtleShape = {{
    {{-16, 0}, {16, 0}},
    {{16, 0}, {0, 16}},
    {{0, 16}, {-16, 0}},
    {{8, 0}, {8, 8}},
}};

constexpr int kEyeTurtle = -1;
constexpr int kTargetTurtle = -2;
constexpr int kLightTurtle = -3;
// The most records the table may grow to, and the memory it may take: the record count
// alone would allow several gigabytes, which the system may promise and then fail to
// give while the records are being filled in.
constexpr std::int64_t kMaxTurtles = 21262214;
constexpr std::int64_t kTurtleMemoryBudget = std::int64_t{1} << 30;

TurtleState newSpecialTurtle(int number);

class TurtleTable {
  public:
    TurtleTable();

    TurtleState& current() { return *currentRecord(); }
    const TurtleState& current() const { return const_cast<TurtleTable*>(this)->current(); }
    int currentNumber() const { return current_; }
    int highest() const { return static_cast<int>(turtles_.size()) - 1; }

    // n from -3 to highest().
    TurtleState& at(int number);
    const TurtleState& at(int number) const { return const_cast<TurtleTable*>(this)->at(number); }

    // Makes n current (-3 ... -1, or 0 ... kMaxTurtles - 1), creating turtles up to n with
    // the own-pen flag given. False when n is out of range or memory ran out: nothing changes.
    bool select(std::int64_t number, bool ownPenForNew);
    // Back to turtle 0 alone and current, a new turtle that keeps its shown and pen-up flags.
    void resetToFirst();
    void resetSpecialTurtles();

  private:
    TurtleState* currentRecord();

    std::vector<TurtleState> turtles_;
    std::array<TurtleState, 3> specials_;
    int current_ = 0;
};

} // namespace kestrel::graphics
