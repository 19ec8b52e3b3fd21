#include "graphics/perspective_solid.h"

#include "core/texts.h"
#include "graphics/turtle_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kestrel::graphics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Pixel kWhitePixel = 0xFFFFFF;

TurtleState turtleAt(Vec3 p) {
    TurtleState t;
    t.x = p.x * 1000;
    t.y = p.y * 1000;
    t.z = p.z * 1000;
    return t;
}

// A 200 x 200 surface (scale 100) watched from an eye given in view-scaled units.
class PerspectiveSolidTest : public ::testing::Test {
  protected:
    void look(Vec3 eye, Vec3 light = {0, 0, 1}) {
        solid.enterPerspective(turtleAt(eye), turtleAt({}), turtleAt(light));
    }

    CaptureResult file(const std::vector<Vec3>& ring, Rgb colour = {}) {
        solid.polyStart();
        for (const Vec3& v : ring)
            solid.capturePoint(v);
        return solid.polyEnd(colour);
    }

    Pixel at(std::int64_t x, std::int64_t y) const { return *surface.picture().pixelAt({x, y}); }

    Surface surface{200, 200};
    TThreeDSolid solid{surface};
};

std::vector<Vec3> square(double half, double z) {
    return {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
}

TEST_F(PerspectiveSolidTest, CaptureKeepsTheEndPointsOfAClosedRingOnce) {
    look({0.4, 0.4, 0.6});
    solid.polyStart();
    // Four moves of a square: the last one comes back to the first vertex.
    for (const Vec3 v :
         {Vec3{0.1, 0, 0}, Vec3{0.1, 0.1, 0}, Vec3{0, 0.1, 0}, Vec3{0, 0, 0}, Vec3{0.1, 1e-13, 0}})
        solid.capturePoint(v);
    EXPECT_EQ(solid.capturedVertices(), 4u);
    EXPECT_EQ(solid.polyEnd({}), CaptureResult::Done);
    EXPECT_EQ(solid.polygonCount(), 1);
    EXPECT_FALSE(solid.capturing());
    // Outside a capture, points are not kept.
    solid.capturePoint({1, 1, 1});
    EXPECT_EQ(solid.capturedVertices(), 0u);
}

TEST_F(PerspectiveSolidTest, CaptureErrorsEndTheCaptureAndFileNothing) {
    look({0.4, 0.4, 0.6});
    EXPECT_EQ(solid.polyEnd({}), CaptureResult::NotCapturing);
    EXPECT_EQ(solid.polyStart(), CaptureResult::Done);
    solid.capturePoint({0.1, 0, 0});
    EXPECT_EQ(solid.polyStart(), CaptureResult::AlreadyCapturing);
    EXPECT_FALSE(solid.capturing());
    EXPECT_EQ(solid.capturedVertices(), 0u);
    EXPECT_EQ(file({}), CaptureResult::TooFewVertices);
    EXPECT_EQ(file({{0.1, 0, 0}, {0.1, 0.1, 0}}), CaptureResult::TooFewVertices);
    EXPECT_EQ(solid.polygonCount(), 0);
}

TEST_F(PerspectiveSolidTest, RingsWithoutAreaOrWithPointsAtInfinityAreRefused) {
    look({0.4, 0.4, 0.6});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<Vec3>> refused = {
        {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0, 0}}, // in line
        {{0.1, 0, 0}, {0.2, 0, 0}, {0.1, 0, 0}},            // back and forth
        {{0, 0, 0}, {0.1, 0, 0}, {inf, 0.1, 0}},            // a point at infinity
        {{0, 0, 0}, {0.1, 0, 0}, {0.1, nan, 0}},            // not a number
    };
    for (const auto& ring : refused)
        EXPECT_EQ(file(ring), CaptureResult::TooFewVertices);
    EXPECT_EQ(solid.polygonCount(), 0);
    // The first three in line, but a square all the same: filed, and it paints.
    EXPECT_EQ(file({{-0.1, -0.1, 0}, {0, -0.1, 0}, {0.1, -0.1, 0}, {0.1, 0.1, 0}, {-0.1, 0.1, 0}}),
              CaptureResult::Done);
    solid.setLight(0, 0);
    EXPECT_EQ(at(100, 100), pixelFromRgb({0, 0, 0}));
}

TEST(PerspectiveSolidLimitTest, RingsAndTreesStopAtTheirMostVertices) {
    Surface surface{200, 200};
    TThreeDSolid solid{surface, 8};
    const auto file = [&](int corners) {
        solid.polyStart();
        for (int i = 0; i < corners; ++i)
            solid.capturePoint(
                {std::cos(i * 2 * kPi / corners), std::sin(i * 2 * kPi / corners), 0});
        return solid.polyEnd({});
    };
    EXPECT_EQ(file(9), CaptureResult::TooManyVertices);
    EXPECT_EQ(file(5), CaptureResult::Done);
    EXPECT_EQ(file(4), CaptureResult::TooManyVertices); // 5 + 4 in the tree
    EXPECT_EQ(file(3), CaptureResult::Done);
    EXPECT_EQ(solid.polygonCount(), 2);
}

TEST_F(PerspectiveSolidTest, ABlackPolygonFacingTheLightPaintsAmbientPlusDiffuse) {
    look({0, 0.0001, 1});
    ASSERT_EQ(file(square(0.2, 0)), CaptureResult::Done);
    solid.polyView();
    // 0 + 0.3 x 255 + 1 x 0.6 x 255 = 229.5, cut to 229.
    EXPECT_EQ(at(100, 100), pixelFromRgb({229, 229, 229}));
    EXPECT_EQ(at(1, 1), kWhitePixel);
    // Edge-on to the light it gets the ambient part alone; colours stop at 255.
    const Polygon edgeOn{0, 0, {1, 0, 0}, 0, {0, 0, 0}, 0, {10, 200, 250}};
    EXPECT_EQ(solid.shade(edgeOn), (Rgb{86, 255, 255}));
    solid.setLight(-1, 0);
    EXPECT_EQ(at(100, 100), pixelFromRgb({0, 0, 0}));
}

TEST_F(PerspectiveSolidTest, PaintingReplacesTheLinesAndClearingForgetsThePolygons) {
    look({0, 0.0001, 1});
    surface.picture().setPixel({5, 5}, 0x123456);
    solid.polyView(); // no polygons: the picture stays
    EXPECT_EQ(at(5, 5), 0x123456u);
    file(square(0.1, 0));
    solid.polyView();
    EXPECT_EQ(at(5, 5), kWhitePixel);
    solid.clearPolygons();
    EXPECT_EQ(solid.polygonCount(), 0);
    surface.picture().setPixel({5, 5}, 0x123456);
    solid.polyView();
    EXPECT_EQ(at(5, 5), 0x123456u);
}

TEST_F(PerspectiveSolidTest, PolygonsBehindTheEyeOrPartlyOutOfViewAreNotPainted) {
    look({0, 0.0001, 1});
    solid.setLight(0, 0);
    file(square(0.1, 2)); // behind the eye, in the mirror image of the pyramid
    file(square(3, 0));   // wider than the view
    solid.polyView();
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(at(x, y), kWhitePixel) << x << " " << y;
}

// An axis-aligned rectangle: the axis it faces, where it sits on that axis, and its
// extent on the other two axes in x, y, z order.
struct Panel {
    int axis;
    double at;
    double low0, high0, low1, high1;
    Rgb colour;

    std::vector<Vec3> ring() const {
        const auto point = [&](double a, double b) {
            std::array<double, 3> c{};
            c[static_cast<std::size_t>(axis)] = at;
            c[static_cast<std::size_t>((axis + 1) % 3)] = axis == 1 ? b : a;
            c[static_cast<std::size_t>((axis + 2) % 3)] = axis == 1 ? a : b;
            return Vec3{c[0], c[1], c[2]};
        };
        return {point(low0, low1), point(high0, low1), point(high0, high1), point(low0, high1)};
    }

    // The distance along the ray to the panel, when it meets it.
    std::optional<double> hit(Vec3 from, Vec3 direction) const {
        const std::array<double, 3> o{from.x, from.y, from.z};
        const std::array<double, 3> d{direction.x, direction.y, direction.z};
        const auto i = static_cast<std::size_t>(axis);
        if (d[i] == 0) return std::nullopt;
        const double t = (at - o[i]) / d[i];
        if (t <= 0) return std::nullopt;
        // The other two axes in x, y, z order.
        const std::size_t j = axis == 0 ? 1 : 0;
        const std::size_t k = axis == 2 ? 1 : 2;
        const double a = o[j] + d[j] * t;
        const double b = o[k] + d[k] * t;
        if (a < low0 || a > high0 || b < low1 || b > high1) return std::nullopt;
        return t;
    }
};

// Three panels that cut through one another, so that filing splits them and splits
// their halves again. From every eye, each pixel well inside their union shows the
// panel a ray through it meets first: no background shows through a cut, and nearer
// pieces cover farther ones.
TEST_F(PerspectiveSolidTest, SplitPanelsLeaveNoGapsAndNearerPiecesCoverFartherOnes) {
    const std::vector<Panel> panels = {
        {2, 0.0, -0.2, 0.2, -0.2, 0.2, {200, 0, 0}},
        {0, 0.05, -0.15, 0.25, -0.2, 0.2, {0, 0, 200}},
        {1, 0.02, -0.25, 0.25, -0.25, 0.25, {0, 160, 0}},
    };
    const std::vector<Vec3> eyes = {
        {0.4, 0.4, 0.6}, {-0.5, 0.3, 0.4}, {0.3, -0.6, -0.5}, {0.1, 0.3, 0.9}, {-0.6, -0.2, -0.3}};
    for (const Vec3 eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye.x << " " << eye.y << " " << eye.z);
        solid.clearPolygons();
        look(eye);
        solid.setLight(0, 0);
        for (const Panel& p : panels)
            ASSERT_EQ(file(p.ring(), p.colour), CaptureResult::Done);
        solid.polyView();
        EXPECT_GT(solid.tree().pieces(), panels.size());
        // What a ray through each pixel centre meets first.
        std::vector<Pixel> expected(200 * 200, kWhitePixel);
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 200; ++px) {
                const double u = (px + 0.5 - 100) / solid.scale() / solid.cot();
                const double w = (py + 0.5 - 100) / solid.scale() / solid.cot();
                const Vec3 ray = solid.dir() + solid.right() * u - solid.up() * w;
                std::optional<double> nearest;
                for (const Panel& p : panels)
                    if (const auto t = p.hit(solid.eye(), ray); t && (!nearest || *t < *nearest)) {
                        nearest = t;
                        expected[static_cast<std::size_t>(py * 200 + px)] = pixelFromRgb(p.colour);
                    }
            }
        // Pixels within two of an outline or of a cut may go either way.
        int checked = 0;
        for (int py = 2; py < 198; ++py)
            for (int px = 2; px < 198; ++px) {
                const Pixel e = expected[static_cast<std::size_t>(py * 200 + px)];
                bool settled = e != kWhitePixel;
                for (int dy = -2; dy <= 2 && settled; ++dy)
                    for (int dx = -2; dx <= 2 && settled; ++dx)
                        settled =
                            expected[static_cast<std::size_t>((py + dy) * 200 + px + dx)] == e;
                if (!settled) continue;
                ++checked;
                ASSERT_EQ(at(px, py), e) << "pixel " << px << " " << py;
            }
        EXPECT_GT(checked, 2000);
    }
}

// Overlapping polygons in one plane: from the front the later covers the earlier, from
// behind the earlier covers the later, as if each lay a hair in front of the one before.
TEST_F(PerspectiveSolidTest, PolygonsInOnePlaneCoverInTheOrderTheyWereFiled) {
    for (const double side : {1.0, -1.0}) {
        solid.clearPolygons();
        look({0, 0.0001, side});
        solid.setLight(0, 0);
        file(square(0.2, 0), {255, 0, 0});
        file(square(0.1, 0), {0, 255, 0});
        file(square(0.05, 0), {0, 0, 255});
        solid.polyView();
        EXPECT_EQ(solid.tree().pieces(), 3u);
        const Pixel centre = at(100, 100);
        EXPECT_EQ(centre, side > 0 ? pixelFromRgb({0, 0, 255}) : pixelFromRgb({255, 0, 0}));
    }
}

TEST_F(PerspectiveSolidTest, APolygonOfAHundredThousandVerticesIsFiledSplitAndPainted) {
    look({0, 0.0001, 1});
    solid.setLight(0, 0);
    std::vector<Vec3> circle;
    for (int i = 0; i < 100000; ++i) {
        const double a = 2 * kPi * i / 100000;
        circle.push_back({0.2 * std::cos(a), 0.2 * std::sin(a), 0});
    }
    ASSERT_EQ(file(circle, {255, 0, 0}), CaptureResult::Done);
    // A panel standing across it splits it in two.
    ASSERT_EQ(file({{0, -0.1, -0.1}, {0, 0.1, -0.1}, {0, 0.1, 0.1}, {0, -0.1, 0.1}}, {0, 0, 255}),
              CaptureResult::Done);
    ASSERT_EQ(file(circle, {0, 255, 0}), CaptureResult::Done);
    solid.polyView();
    EXPECT_EQ(solid.tree().pieces(), 4u); // the second circle joins the first's plane
    EXPECT_EQ(at(100 - 20, 100), pixelFromRgb({0, 255, 0}));
    EXPECT_EQ(at(100 + 20, 100), pixelFromRgb({0, 255, 0}));
}

TEST_F(PerspectiveSolidTest, ATreeAsDeepAsItsPolygonsIsFiledAndWalked) {
    look({0.4, 0.4, 0.6});
    // Parallel squares filed one behind the other make a tree of one long branch.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(file(square(0.1, -i * 0.002)), CaptureResult::Done);
    solid.polyView();
    EXPECT_EQ(solid.polygonCount(), 3000);
    EXPECT_NE(at(100, 100), kWhitePixel);
}

// The turtle world drives the engine: its 3D moves are captured, and the status window
// counts polygons while there are any.
TEST(PerspectiveWorldTest, FourMovesOfASquareMakeOnePolygonOfFourVertices) {
    initTexts();
    TurtleWorld world;
    TThreeDSolid engine(world.surface());
    world.setProjection(&engine);
    world.enterPerspective();
    world.forward(10); // before the capture: not a vertex
    engine.polyStart();
    for (int i = 0; i < 4; ++i) {
        world.forward(100);
        world.right(90);
    }
    EXPECT_EQ(engine.capturedVertices(), 4u);
    world.current().penUp = true;
    world.forward(50); // the pen is up: not a vertex
    EXPECT_EQ(engine.capturedVertices(), 4u);
    EXPECT_EQ(engine.polyEnd(world.currentPen().colour()), CaptureResult::Done);
    EXPECT_EQ(world.polygonCount(), 1);
    EXPECT_EQ(world.statusText(StatusItem::Vectors), "1");
    world.clearScreen();
    EXPECT_EQ(world.polygonCount(), 0);
    EXPECT_EQ(world.statusText(StatusItem::Vectors),
              std::to_string(world.surface().segmentCount()));
}

} // namespace
} // namespace kestrel::graphics
