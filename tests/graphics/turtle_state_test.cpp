/*
 * Pins down the numbers behind a turtle: angle clean-up, angles read from a rotation matrix,
 * output cutting and the table of turtles. Orientation is built by multiplying single rotations
 * onto an identity matrix, whose columns 0 and 1 are the right and forward axes, and is then read
 * back as pitch, roll and heading. The table tests select a turtle by number, which also makes it
 * current, and then look at the others through it.
 */
#include "graphics/turtle_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::graphics {
namespace {

TEST(TurtleAngleTest, NormalizeAngleGivesThePositiveRemainder) {
    // The last case is the edge: -1e-20 + 360 rounds to 360 in a double, which lies outside the
    // range, so the answer has to be 0.
    struct Case {
        double in, out;
    } cases[] = {{0, 0}, {370, 10}, {-90, 270}, {720, 0}, {-360, 0}, {359.5, 359.5}, {-1e-20, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(normalizeAngle(c.in), c.out) << c.in;
}

TEST(TurtleAngleTest, SnapAngleTurnsNearWholeTurnsIntoZero) {
    EXPECT_EQ(snapAngle(1e-13), 0.0);
    // Doubles just below 360 are about 5.7e-14 apart, so this argument really is less than 360 and
    // needs the snap.
    EXPECT_EQ(snapAngle(360 - 1e-13), 0.0);
    EXPECT_DOUBLE_EQ(snapAngle(-30), 330);
    EXPECT_DOUBLE_EQ(snapAngle(725), 5);
}

TEST(TurtleOrientationTest, RightTurnPointsTheForwardAxisAlongX) {
    const Matrix3 m = Matrix3{} * rotationAboutUp(90);
    const Vec3 forward = m.column(1);
    EXPECT_NEAR(forward.x, 1, 1e-15);
    EXPECT_NEAR(forward.y, 0, 1e-15);
    EXPECT_NEAR(headingOf(m), 90, 1e-9);
    EXPECT_EQ(pitchOf(m), 0);
    EXPECT_EQ(rollOf(m), 0);
}

TEST(TurtleOrientationTest, PitchUpNinetyIsReadAsPitchNinetyHeadingZero) {
    const Matrix3 m = Matrix3{} * rotationAboutRight(90);
    EXPECT_NEAR(m.column(1).z, 1, 1e-15);
    // Compared exactly: rounding left by sine and cosine must not show in the angle.
    EXPECT_EQ(pitchOf(m), 90);
    EXPECT_EQ(headingOf(m), 0);
    const Matrix3 down = Matrix3{} * rotationAboutRight(270);
    EXPECT_EQ(pitchOf(down), 270);
}

TEST(TurtleOrientationTest, AnglesReadBackAfterEachSingleRotation) {
    for (double a : {10.0, 30.0, 45.0, 80.0}) {
        EXPECT_NEAR(rollOf(Matrix3{} * rotationAboutForward(a)), a, 1e-9);
        EXPECT_NEAR(pitchOf(Matrix3{} * rotationAboutRight(a)), a, 1e-9);
        EXPECT_NEAR(headingOf(Matrix3{} * rotationAboutUp(a)), a, 1e-9);
    }
}

// The order of the factors matters: with the two rotations swapped, the forward axis would stay at
// +z.
TEST(TurtleOrientationTest, RotationsTurnAboutTheTurtlesOwnAxes) {
    // Pitched up 90, a right turn turns about the turtle's own up axis (now -y): the
    // forward axis swings from +z to the right axis (+x), and the right axis points down.
    const Matrix3 m = Matrix3{} * rotationAboutRight(90) * rotationAboutUp(90);
    EXPECT_NEAR(m.column(1).z, 0, 1e-15);
    EXPECT_NEAR(m.column(1).x, 1, 1e-15);
    EXPECT_NEAR(m.column(0).z, -1, 1e-15);
}

TEST(TurtleOutputTest, RoundForOutputCutsTowardZeroToSixDecimals) {
    EXPECT_DOUBLE_EQ(roundForOutput(0.3333334999, false), 0.333333);
    // Rounding to nearest would give -3 here.
    EXPECT_DOUBLE_EQ(roundForOutput(-2.9999999, false), -2.999999);
    const double negativeZero = roundForOutput(-0.0000001, false);
    EXPECT_EQ(negativeZero, 0.0);
    // -0.0 == 0.0 holds, so only the sign bit shows that no minus sign is left to print.
    EXPECT_FALSE(std::signbit(negativeZero));
    EXPECT_DOUBLE_EQ(roundForOutput(0.3333334999, true), 0.3333334999);
}

TEST(TurtleTableTest, SelectCreatesTurtlesUpToTheNumber) {
    TurtleTable table;
    EXPECT_EQ(table.highest(), 0);
    table.current().x = 7;
    ASSERT_TRUE(table.select(5, true));
    EXPECT_EQ(table.highest(), 5);
    EXPECT_EQ(table.currentNumber(), 5);
    // Turtle 3 was created on the way to 5 and got the same own-pen flag; turtle 0 existed already
    // and keeps its own.
    EXPECT_TRUE(table.at(3).ownPen);
    EXPECT_EQ(table.at(3).x, 0);
    EXPECT_FALSE(table.at(0).ownPen);
    ASSERT_TRUE(table.select(2, false));
    EXPECT_EQ(table.highest(), 5);
}

TEST(TurtleTableTest, SpecialTurtlesStandWhereTheViewNeedsThem) {
    TurtleTable table;
    ASSERT_TRUE(table.select(kEyeTurtle, false));
    EXPECT_TRUE(table.current().special);
    EXPECT_FALSE(table.current().shown);
    EXPECT_EQ((Vec3{table.current().x, table.current().y, table.current().z}),
              (Vec3{400, 400, 600}));
    EXPECT_EQ(table.at(kLightTurtle).z, 1000);
    EXPECT_EQ(table.at(kTargetTurtle).z, 0);
    EXPECT_FALSE(table.select(-4, false));
    EXPECT_FALSE(table.select(kMaxTurtles, false));
    // Turtle n needs n + 1 entries, one more than the budget holds here. A refused select leaves
    // the current turtle as it was.
    EXPECT_FALSE(table.select(kTurtleMemoryBudget / sizeof(TurtleState), false));
    EXPECT_EQ(table.currentNumber(), kEyeTurtle);
}

TEST(TurtleTableTest, ResetKeepsOnlyTurtleZeroWithItsShownAndPenFlags) {
    TurtleTable table;
    table.current().shown = false;
    table.current().penUp = true;
    table.current().heading = 90;
    table.current().ownPen = true;
    ASSERT_TRUE(table.select(4, false));
    table.resetToFirst();
    EXPECT_EQ(table.highest(), 0);
    EXPECT_EQ(table.currentNumber(), 0);
    EXPECT_FALSE(table.current().shown);
    EXPECT_TRUE(table.current().penUp);
    EXPECT_EQ(table.current().heading, 0);
    EXPECT_FALSE(table.current().ownPen);
}

} // namespace
} // namespace kestrel::graphics
