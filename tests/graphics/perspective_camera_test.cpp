/*
 * Checks a perspective camera that turns 3D points into surface points and clips line segments to
 * the visible pyramid. A camera is built from an eye, a target and the target's orientation, which
 * supplies the up direction, and gets its angle and depth limits from setClip. Points and segments
 * then pass through view space to rounded surface coordinates, or give no value when nothing is
 * visible. Further tests cover cameras without a usable direction and values that aren't finite.
 */
#include "graphics/perspective_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kestrel::graphics {
namespace {

// Turtle positions are in turtle units; the camera divides them by 1000.
TurtleState turtleAt(double x, double y, double z) {
    TurtleState t;
    t.x = x;
    t.y = y;
    t.z = z;
    return t;
}

// A camera on a 1000 x 1000 surface (scale 500) with the default 60 degree view.
TThreeD cameraAt(Vec3 eye, Vec3 target = {}, const Matrix3& targetOrientation = {}) {
    TThreeD camera;
    TurtleState t = turtleAt(target.x, target.y, target.z);
    t.orientation = targetOrientation;
    camera.updateCamera(turtleAt(eye.x, eye.y, eye.z), t, turtleAt(0, 0, 1000), 500, 500);
    // Sets very wide depth limits, so that only the pyramid and the eye decide what is visible
    // unless a test narrows them.
    camera.setClip(60, 100000, -100000);
    return camera;
}

std::optional<SurfacePoint> project(const TThreeD& camera, Vec3 turtlePoint) {
    // Points here come in turtle units and are scaled to camera units first. The tests that call
    // projectPoint or clipAndProject directly pass camera units.
    return camera.projectPoint(turtlePoint * (1.0 / 1000));
}

// 500 cot 30 = 866.03 surface units per unit of x / depth.
struct ProjectionCase {
    const char* name;
    Vec3 eye;
    Matrix3 targetOrientation;
    Vec3 point;
    std::optional<SurfacePoint> expected;
};

TEST(PerspectiveCameraTest, ProjectsKnownPointsForSeveralCameras) {
    const Matrix3 upAlongX = rotationAboutUp(90); // the target's forward axis is +x
    // From z = 1000 the origin has depth 1, so x = 100 gives 0.1 * 866.03 = 86.6, rounded to 87.
    // At depth 2 the same offset gives 43.3 and so 43. The point at x = 1000 has a ratio of 1,
    // beyond the edge at tan 30 = 0.577, and gives no value.
    const std::vector<ProjectionCase> cases = {
        {"target at the centre", {400, 400, 600}, {}, {0, 0, 0}, SurfacePoint{0, 0}},
        {"from +z, x to the right", {0, 0, 1000}, {}, {100, 0, 0}, SurfacePoint{87, 0}},
        {"from +z, y up", {0, 0, 1000}, {}, {0, 100, 0}, SurfacePoint{0, 87}},
        {"from +z, twice as deep", {0, 0, 1000}, {}, {100, 100, -1000}, SurfacePoint{43, 43}},
        {"from +z, beside the pyramid", {0, 0, 1000}, {}, {1000, 0, 0}, std::nullopt},
        {"from +z, behind the eye", {0, 0, 1000}, {}, {0, 0, 2000}, std::nullopt},
        {"from +x, z to the left", {1000, 0, 0}, {}, {0, 0, 100}, SurfacePoint{-87, 0}},
        {"from +x, y up", {1000, 0, 0}, {}, {0, 100, 0}, SurfacePoint{0, 87}},
        {"turned up hint, x up", {0, 0, 1000}, upAlongX, {100, 0, 0}, SurfacePoint{0, 87}},
        {"turned up hint, y left", {0, 0, 1000}, upAlongX, {0, 100, 0}, SurfacePoint{-87, 0}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TThreeD camera = cameraAt(c.eye, {}, c.targetOrientation);
        const auto p = project(camera, c.point);
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        // The assertion above has shown that both are present or both absent, so this one test
        // also covers reading the expected point.
        if (!p) continue;
        EXPECT_EQ(p->x, c.expected->x);
        EXPECT_EQ(p->y, c.expected->y);
    }
}

struct ClipCase {
    const char* name;
    double depthA;
    double depthB;
    Vec3 from;
    Vec3 to;
    std::optional<ProjectedSegment> expected;
};

// The eye at z = 1 looks down -z: a point's depth is 1 - z, and setclip 60 500 -1000
// keeps depths 0.5 ... 2.
TEST(PerspectiveCameraTest, ClipsSegmentsAtTheDepthPlanesAndThePyramid) {
    // Segments are in camera units. Through the far plane the depth runs from 1 to 4 and is cut at
    // 2, a third of the way, where x is 0.167: 0.167 / 2 * 866.03 = 72. Uncut, the end gives 0.5 /
    // 4 * 866.03 = 108. The near plane cuts at depth 0.5, giving 0.1 / 0.5 * 866.03 = 173. Cuts at
    // the pyramid's sides land on the surface edge at 500 or -500, also when the other end is
    // behind the eye.
    const std::vector<ClipCase> cases = {
        {"inside", 100000, -100000, {0, 0, 0}, {0.1, 0, 0}, ProjectedSegment{{0, 0}, {87, 0}}},
        {"through the far plane",
         500,
         -1000,
         {0, 0, 0},
         {0.5, 0, -3},
         ProjectedSegment{{0, 0}, {72, 0}}},
        {"the same without the far plane",
         100000,
         -100000,
         {0, 0, 0},
         {0.5, 0, -3},
         ProjectedSegment{{0, 0}, {108, 0}}},
        {"through the near plane",
         500,
         -1000,
         {0.1, 0, 0.6},
         {0.1, 0, 0},
         ProjectedSegment{{173, 0}, {87, 0}}},
        {"wholly beyond the far plane", 500, -1000, {0, 0, -2}, {0.1, 0, -3}, std::nullopt},
        {"out through the right side",
         100000,
         -100000,
         {0, 0, 0},
         {2, 0, 0},
         ProjectedSegment{{0, 0}, {500, 0}}},
        {"out through the left side",
         100000,
         -100000,
         {-2, 0, 0},
         {0, 0, 0},
         ProjectedSegment{{-500, 0}, {0, 0}}},
        {"out through the top",
         100000,
         -100000,
         {0, 0, 0},
         {0, 2, 0},
         ProjectedSegment{{0, 0}, {0, 500}}},
        {"out through the bottom",
         100000,
         -100000,
         {0, 0, 0},
         {0, -2, 0},
         ProjectedSegment{{0, 0}, {0, -500}}},
        {"one end behind the eye",
         100000,
         -100000,
         {0.1, 0, 0},
         {0.1, 0, 3},
         ProjectedSegment{{87, 0}, {500, 0}}},
        {"both ends behind the eye", 100000, -100000, {0, 0, 2}, {0.1, 0, 3}, std::nullopt},
        {"beside the pyramid", 100000, -100000, {2, 0, 0}, {3, 1, 0}, std::nullopt},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        TThreeD camera = cameraAt({0, 0, 1000});
        // Replaces the wide limits from cameraAt but keeps the angle of 60, so the scale of 866.03
        // still holds.
        camera.setClip(60, c.depthA, c.depthB);
        const auto s = camera.clipAndProject(c.from, c.to);
        ASSERT_EQ(s.has_value(), c.expected.has_value());
        if (!s) continue;
        // Start and end are compared separately, since clipping must keep the direction of the
        // segment and not swap its ends.
        EXPECT_EQ(s->from.x, c.expected->from.x);
        EXPECT_EQ(s->from.y, c.expected->from.y);
        EXPECT_EQ(s->to.x, c.expected->to.x);
        EXPECT_EQ(s->to.y, c.expected->to.y);
    }
}

TEST(PerspectiveCameraTest, TheDefaultClipKeepsEverythingInFrontOfTheDefaultEye) {
    const TThreeD camera = cameraAt({400, 400, 600});
    // Far along the line of sight, and just in front of the eye.
    EXPECT_TRUE(camera.clipAndProject({0, 0, 0}, {-4, -4, -6}).has_value());
    // This point is only about 0.0017 in front of the eye and some 11 degrees off the line of
    // sight, so the near limit has to be smaller than that.
    EXPECT_TRUE(camera.projectPoint({0.399, 0.399, 0.599}).has_value());
    // Looks only at the two depth bits. Bits for the sides of the pyramid would not fail this
    // check.
    EXPECT_EQ(camera.clipCode(camera.toView({-4, -4, -6})) & (kBeyondFar | kBeyondNear), 0);
}

TEST(PerspectiveCameraTest, ACameraWithoutADirectionSeesNothing) {
    // The eye on its target, and an eye straight along the up hint.
    for (const Vec3 eye : {Vec3{0, 0, 0}, Vec3{0, 1000, 0}}) {
        const TThreeD camera = cameraAt(eye);
        EXPECT_FALSE(camera.hasView());
        EXPECT_FALSE(camera.clipAndProject({0, 0, 0}, {0.1, 0.1, 0.1}).has_value());
        EXPECT_FALSE(camera.projectPoint({0.1, 0, 0}).has_value());
    }
}

TEST(PerspectiveCameraTest, PointsThatAreNotFiniteAreNeverInView) {
    const TThreeD camera = cameraAt({400, 400, 600});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with every number, so a test that only looks for values outside the
    // limits would let it through. Segments are tried with the bad point at either end, because
    // clipping may treat the ends differently.
    for (const Vec3 bad :
         {Vec3{inf, 0, 0}, Vec3{0, -inf, 0}, Vec3{0, 0, nan}, Vec3{inf, inf, inf}}) {
        EXPECT_FALSE(camera.projectPoint(bad).has_value());
        EXPECT_FALSE(camera.clipAndProject({0, 0, 0}, bad).has_value());
        EXPECT_FALSE(camera.clipAndProject(bad, {0, 0, 0}).has_value());
    }
    // A camera placed at infinity has no view.
    EXPECT_FALSE(cameraAt({inf, 0, 0}).hasView());
}

} // namespace
} // namespace kestrel::graphics
