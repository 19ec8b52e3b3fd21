/*
 * Drives a whole turtle world through its commands and checks position, drawn pixels, segment
 * counts and what reaches the attached view or projection. A move starts from the current turtle's
 * stored state, is treated at the bounds as the wrap, fence or window mode asks, and draws on the
 * surface if the pen is down. In perspective the line first passes through the projection. The
 * default surface is 1000 by 1000 units with the origin in the middle, so its edges lie at -500
 * and 500. Views and projections are attached by pointer and belong to the test.
 */
#include "graphics/turtle_world.h"

#include "core/texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrel::graphics {
namespace {

constexpr Pixel kBlackPixel = 0x000000;

// Keeps each notification in order of arrival, so a test can clear the lists and then see what a
// single command caused.
struct RecordingView : SurfaceView {
    std::vector<PixelRect> shapeAreas;
    std::vector<StatusItem> statuses;
    int viewChanges = 0;
    void turtleShapesChanged(const PixelRect& area) override { shapeAreas.push_back(area); }
    void viewChanged() override { ++viewChanges; }
    void statusChanged(StatusItem item) override { statuses.push_back(item); }
    ClientSize clientSize() const override { return {400, 300}; }
};

// Projects by dropping z and scaling back to surface units; records what it is given.
struct FlatProjection : TurtleProjection {
    std::vector<Vec3> captured;
    int viewChanges = 0;
    int entries = 0;
    int clears = 0;
    // The world hands over coordinates divided by 1000, so 100 units arrive as 0.1 and the factor
    // here undoes that.
    std::optional<ProjectedSegment> projectSegment(Vec3 a, Vec3 b) override {
        return ProjectedSegment{{a.x * 1000, a.y * 1000}, {b.x * 1000, b.y * 1000}};
    }
    std::optional<SurfacePoint> projectPoint(Vec3 p) override {
        return SurfacePoint{p.x * 1000, p.y * 1000};
    }
    void captureVertex(Vec3 p) override { captured.push_back(p); }
    void viewChanged(const TurtleState&, const TurtleState&, const TurtleState&) override {
        ++viewChanges;
    }
    void enterPerspective(const TurtleState&, const TurtleState&, const TurtleState&) override {
        ++entries;
    }
    void clearPolygons() override { ++clears; }
};

class TurtleWorldTest : public ::testing::Test {
  protected:
    // The turtle is hidden so that tests start with lines only and no shape updates; those that
    // need the shape call showTurtle. The texts must be loaded before a status text is asked for.
    void SetUp() override {
        initTexts();
        world.current().shown = false;
    }

    Vec3 pos() const { return world.reportedPosition(); }
    // Takes turtle coordinates, y upward from the centre, and leaves the mapping to picture pixels
    // to the surface.
    bool black(int x, int y) {
        return world.surface().picture().pixelAt(world.surface().pixelOf(
                   {static_cast<double>(x), static_cast<double>(y)})) == kBlackPixel;
    }

    TurtleWorld world;
};

TEST_F(TurtleWorldTest, ForwardMovesAlongTheHeadingAndDraws) {
    world.forward(100);
    EXPECT_EQ(pos(), (Vec3{0, 100, 0}));
    EXPECT_TRUE(black(0, 0));
    EXPECT_TRUE(black(0, 50));
    EXPECT_TRUE(black(0, 100));
    // Both ends of a line are painted, but nothing beyond the end.
    EXPECT_FALSE(black(0, 101));
    EXPECT_EQ(world.surface().segmentCount(), 1);
}

TEST_F(TurtleWorldTest, WrapCarriesTheMoveOnFromTheOppositeEdge) {
    EXPECT_EQ(world.forward(600), MoveStatus::Done);
    // 500 units reach the top edge; the other 100 run from -500 to -400. Each part counts as a
    // segment of its own.
    EXPECT_EQ(pos(), (Vec3{0, -400, 0}));
    EXPECT_EQ(world.surface().segmentCount(), 2);
    EXPECT_TRUE(black(0, 450));
    EXPECT_TRUE(black(0, -450));
    EXPECT_FALSE(black(0, -350));
}

TEST_F(TurtleWorldTest, WrapAcrossTheRightEdge) {
    world.right(90);
    world.forward(700);
    EXPECT_EQ(pos(), (Vec3{-300, 0, 0}));
    EXPECT_TRUE(black(-400, 0));
    EXPECT_FALSE(black(-200, 0));
}

TEST_F(TurtleWorldTest, WrappingStopsSilentlyBeyondThirtyTwoEdges) {
    // 40000 units from the centre would cross an edge 40 times, so the limit is reached before the
    // distance is used up.
    world.forward(1000.0 * 40);
    // 33 nested moves each cross one edge; the turtle stays where the last put it.
    EXPECT_EQ(world.surface().segmentCount(), 33);
    // Neither value can ever be used up by crossing edges, so these calls return only because the
    // move gives up; the status is still Done.
    EXPECT_EQ(world.forward(NAN), MoveStatus::Done);
    EXPECT_EQ(world.forward(INFINITY), MoveStatus::Done);
}

TEST_F(TurtleWorldTest, FenceStopsOnTheEdgeAndReportsIt) {
    world.fence();
    EXPECT_EQ(world.forward(600), MoveStatus::OutOfBounds);
    EXPECT_EQ(pos(), (Vec3{0, 500, 0}));
    EXPECT_TRUE(black(0, 500));
    world.home();
    // Unlike forward, an absolute move to a point outside does not go as far as the edge: the
    // turtle stays at home.
    EXPECT_EQ(world.setPosition(0.0, 600.0, std::nullopt), MoveStatus::OutOfBounds);
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
}

TEST_F(TurtleWorldTest, WindowModeLetsTheTurtleLeave) {
    world.window();
    EXPECT_EQ(world.forward(600), MoveStatus::Done);
    EXPECT_EQ(pos(), (Vec3{0, 600, 0}));
}

TEST_F(TurtleWorldTest, WrappedAbsoluteMovesRememberTheVirtualPoint) {
    world.current().penUp = true;
    world.setPosition(0.0, 700.0, std::nullopt);
    EXPECT_EQ(pos(), (Vec3{0, -300, 0}));
    world.current().penUp = false;
    // The line runs from the remembered 700 to 800, which shows as -300 to -200. Starting from the
    // visible -300 instead would draw 1100 units and blacken the whole column, which the two white
    // pixels rule out.
    world.setPosition(0.0, 800.0, std::nullopt);
    EXPECT_EQ(pos(), (Vec3{0, -200, 0}));
    EXPECT_TRUE(black(0, -300));
    EXPECT_TRUE(black(0, -200));
    EXPECT_FALSE(black(0, -199));
    EXPECT_FALSE(black(0, -301));
    EXPECT_EQ(world.current().heading, 0);
}

// Headings count clockwise from straight up and stay between 0 and 360, so up and to the left is
// 315 and not -45. A target equal to the turtle's own position answers 0.
TEST_F(TurtleWorldTest, TowardsAnswersHeadings) {
    struct Case {
        double fromX, fromY, x, y, heading;
    } cases[] = {{0, 0, 0, 0, 0},    {10, 0, 0, 0, 270}, {0, -10, 0, 0, 0},
                 {0, 10, 0, 0, 180}, {0, 0, 10, 10, 45}, {0, 0, -10, 10, 315}};
    world.current().penUp = true;
    for (const Case& c : cases) {
        world.setPosition(c.fromX, c.fromY, std::nullopt);
        EXPECT_NEAR(world.towards(c.x, c.y), c.heading, 1e-9) << c.fromX << " " << c.fromY;
    }
}

TEST_F(TurtleWorldTest, TurnsNormaliseTheHeading) {
    world.setHeading(-90);
    EXPECT_EQ(world.heading(), 270);
    world.setHeading(0);
    world.right(370);
    EXPECT_DOUBLE_EQ(world.heading(), 10);
    world.right(-20);
    EXPECT_DOUBLE_EQ(world.heading(), 350);
}

TEST_F(TurtleWorldTest, ScrunchScalesStoredPositionsOnly) {
    world.setScrunch(1, 2);
    world.current().penUp = true;
    world.setPosition(10.0, 10.0, std::nullopt);
    // Stored y is 10 * 2 = 20; reporting divides by the factor again.
    EXPECT_EQ(world.current().y, 20);
    EXPECT_EQ(pos(), (Vec3{10, 10, 0}));
    // A coordinate left out keeps its value. The stored 20 must not be scaled a second time, or y
    // would be reported as 20.
    world.setPosition(20.0, std::nullopt, std::nullopt);
    EXPECT_EQ(pos(), (Vec3{20, 10, 0}));
    world.setScrunch(0, 1);
    EXPECT_EQ(world.xScrunch(), 0);
}

TEST_F(TurtleWorldTest, PitchAndRollOutsidePerspectiveShowOnlyInPerspective) {
    // The turn is kept in the turtle's orientation although pitch answers 0 here; entering
    // perspective makes it visible.
    world.up(30);
    EXPECT_EQ(world.pitch(), 0);
    EXPECT_EQ(world.roll(), 0);
    world.enterPerspective();
    EXPECT_NEAR(world.pitch(), 30, 1e-9);
    EXPECT_EQ(world.roll(), 0);
    world.home();
    EXPECT_EQ(world.pitch(), 0);
    EXPECT_EQ(world.roll(), 0);
    EXPECT_EQ(world.heading(), 0);
}

TEST_F(TurtleWorldTest, PerspectiveAnglesAfterSingleTurns) {
    world.enterPerspective();
    world.up(90);
    EXPECT_EQ(world.pitch(), 90);
    EXPECT_EQ(world.heading(), 0);
    world.home();
    world.rightRoll(30);
    EXPECT_NEAR(world.roll(), 30, 1e-9);
    world.home();
    world.right(90);
    EXPECT_NEAR(world.heading(), 90, 1e-9);
    world.setHeading(45);
    EXPECT_NEAR(world.heading(), 45, 1e-9);
    world.setRoll(10);
    // Repeated on purpose: setRoll sets an absolute angle, so the second call must leave 10 and
    // not add up to 20. The other two angles have to survive each setter as well.
    world.setRoll(10);
    EXPECT_NEAR(world.roll(), 10, 1e-9);
    EXPECT_NEAR(world.heading(), 45, 1e-9);
    world.setPitch(20);
    EXPECT_NEAR(world.pitch(), 20, 1e-9);
    EXPECT_NEAR(world.roll(), 10, 1e-9);
    EXPECT_NEAR(world.heading(), 45, 1e-9);
    world.setPitch(90);
    // With the forward axis vertical, heading and roll turn about the same line and cannot be told
    // apart, so pitch alone is checked.
    EXPECT_NEAR(world.pitch(), 90, 1e-9);
}

TEST_F(TurtleWorldTest, PerspectiveMovesGoThroughTheProjection) {
    FlatProjection projection;
    // Attached before perspective is entered, so that the entry is reported to it.
    world.setProjection(&projection);
    world.enterPerspective();
    EXPECT_EQ(projection.entries, 1);
    world.up(90);
    world.forward(100);
    EXPECT_EQ(world.reportedPosition(), (Vec3{0, 0, 100}));
    EXPECT_EQ(world.surface().segmentCount(), 1);
    // One move captures one vertex, its end point: 100 units straight up become z = 0.1.
    ASSERT_EQ(projection.captured.size(), 1u);
    EXPECT_NEAR(projection.captured[0].x, 0, 1e-15);
    EXPECT_NEAR(projection.captured[0].y, 0, 1e-15);
    EXPECT_NEAR(projection.captured[0].z, 0.1, 1e-15);
    world.home();
    world.setPosition(10.0, 20.0, 30.0);
    EXPECT_EQ(world.reportedPosition(), (Vec3{10, 20, 30}));
    EXPECT_TRUE(black(10, 20));
    // The special turtles never draw, and moving one rebuilds the view.
    ASSERT_TRUE(world.selectTurtle(kEyeTurtle, std::nullopt));
    // Both counts are taken after the selection, so that only the move below can change them.
    const auto captured = projection.captured.size();
    const int views = projection.viewChanges;
    world.forward(50);
    EXPECT_EQ(projection.captured.size(), captured);
    // Asks for more, not for an exact number, as one move may rebuild the view more than once.
    EXPECT_GT(projection.viewChanges, views);
    world.clearScreen();
    EXPECT_EQ(projection.clears, 1);
    EXPECT_EQ(world.turtles().currentNumber(), 0);
}

TEST_F(TurtleWorldTest, WithoutAProjectionThreeDimensionalMovesDrawNothing) {
    world.enterPerspective();
    world.forward(100);
    EXPECT_EQ(world.surface().segmentCount(), 0);
    // With nothing to project through, the turtle has no place on the surface.
    EXPECT_EQ(world.turtlePixel(), std::nullopt);
}

TEST_F(TurtleWorldTest, ClearScreenResetsTurtlesButKeepsShownAndPenFlags) {
    world.current().penUp = true;
    world.forward(50);
    world.right(30);
    // Another turtle is current when the screen is cleared, so the flags checked below must come
    // from turtle 0.
    ASSERT_TRUE(world.selectTurtle(3, std::nullopt));
    world.clearScreen();
    EXPECT_EQ(world.turtles().highest(), 0);
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    EXPECT_EQ(world.heading(), 0);
    EXPECT_TRUE(world.current().penUp);
    EXPECT_FALSE(world.current().shown);
}

TEST_F(TurtleWorldTest, CleanOnlyErasesAndWrapOnlyResets) {
    world.forward(50);
    world.clean();
    EXPECT_FALSE(black(0, 10));
    EXPECT_EQ(pos(), (Vec3{0, 50, 0}));
    // Draws from 50 to 60 after the erase; the pixel at 55 later shows that wrap moves the turtle
    // home but keeps the picture.
    world.forward(10);
    world.window();
    world.wrap();
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(black(0, 55));
    EXPECT_EQ(world.mode(), BoundaryMode::Wrap);
}

TEST_F(TurtleWorldTest, EllipseArcDrawsAQuarterCircleAndLeavesTheTurtle) {
    const auto noStop = [] { return false; };
    world.current().penUp = false;
    // The arc has its centre on the turtle and starts behind it at (0, -50), then runs clockwise
    // to (-50, 0). Halfway both coordinates are 50 * 0.7071, about 35. The callback is asked
    // whether to stop; answering false lets the arc finish.
    world.ellipseArc(90, 50, 50, 0, noStop);
    EXPECT_EQ(pos(), (Vec3{0, 0, 0}));
    EXPECT_EQ(world.heading(), 0);
    EXPECT_FALSE(world.current().penUp);
    EXPECT_TRUE(black(0, -50));
    EXPECT_TRUE(black(-50, 0));
    EXPECT_TRUE(black(-35, -35));
    EXPECT_FALSE(black(35, -35));
    EXPECT_FALSE(black(0, 0));
}

TEST_F(TurtleWorldTest, EllipseArcOfMoreThanATurnDrawsTheWholeEllipse) {
    // The radii are 60 across and 30 along the heading, so the four extreme points prove that the
    // curve closes.
    world.ellipseArc(400, 60, 30, 0, [] { return false; });
    EXPECT_TRUE(black(0, -30));
    EXPECT_TRUE(black(60, 0));
    EXPECT_TRUE(black(-60, 0));
    EXPECT_TRUE(black(0, 30));
}

TEST_F(TurtleWorldTest, ShownTurtleShapeFollowsTheTurtle) {
    RecordingView view;
    world.surface().setView(&view);
    world.showTurtle();
    const auto& shape = world.current().shape;
    // Heading 0 at the centre: the base from (-16, 0) to (16, 0), the tip at (0, 16).
    EXPECT_EQ(shape[0].x0, 500 - 16);
    EXPECT_EQ(shape[0].x1, 500 + 16);
    // Pixel rows count downward, so the tip 16 units above the centre has y 484.
    EXPECT_EQ(shape[1].y1, 500 - 16);
    // The triangle needs three lines; the entry after them stays unused.
    EXPECT_FALSE(shape[3].valid);
    view.shapeAreas.clear();
    world.right(90);
    // A turn reports two areas: first the one the old shape leaves, then the one the new shape
    // covers.
    ASSERT_EQ(view.shapeAreas.size(), 2u);
    EXPECT_EQ(shape[1].x1, 516);
    EXPECT_EQ(shape[1].y1, 500);
    const PixelRect after = view.shapeAreas[1];
    EXPECT_LE(after.left, 500);
    // The right side of a rectangle is exclusive: to include the tip at 516 it must reach 517.
    EXPECT_GE(after.right, 517);
    world.hideTurtle();
    // Cleared after hiding, as hiding may itself report the area of the shape.
    view.shapeAreas.clear();
    world.forward(10);
    EXPECT_TRUE(view.shapeAreas.empty());
    // The view is a local and dies before the fixture's world, so it has to be detached first.
    world.surface().setView(nullptr);
}

TEST_F(TurtleWorldTest, StatusChangesReachTheView) {
    RecordingView view;
    world.surface().setView(&view);
    world.forward(10);
    ASSERT_FALSE(view.statuses.empty());
    EXPECT_EQ(view.statuses.back(), StatusItem::Position);
    EXPECT_EQ(world.statusText(StatusItem::Position), "0,10,0");
    world.right(12.345);
    // Status texts show at most two decimals, rounded: 12.345 becomes 12.35.
    EXPECT_EQ(world.statusText(StatusItem::Heading), "12.35");
    EXPECT_EQ(world.statusText(StatusItem::Shown), localise("Hidden"));
    world.surface().setView(nullptr);
}

TEST_F(TurtleWorldTest, TowardsXyzPointsAlongTheAxes) {
    const auto up = world.towardsXyz({0, 10, 0});
    // The third value is the heading, 0 toward +y and 90 toward +x.
    EXPECT_NEAR(up[2], 0, 1e-9);
    const auto right = world.towardsXyz({10, 0, 0});
    EXPECT_NEAR(right[0], 0, 1e-9);
    EXPECT_NEAR(right[2], 90, 1e-9);
    const auto near = world.towardsXyz({0, 0, 10});
    EXPECT_NEAR(near[0], -90, 1e-9);
}

TEST(TurtleWorldSizeTest, TheSurfaceSizeSetsTheBounds) {
    TurtleWorld world(GraphicsOptions{640, 480});
    world.current().shown = false;
    EXPECT_EQ(world.surface().width(), 640);
    world.fence();
    EXPECT_EQ(world.forward(300), MoveStatus::OutOfBounds);
    // Half of the height 480 is 240, so the fence stops the move of 300 there.
    EXPECT_EQ(world.reportedPosition(), (Vec3{0, 240, 0}));
}

TEST(TurtleWorldExpertTest, ExpertModeReportsPositionsUnrounded) {
    TurtleWorld world(GraphicsOptions{1000, 1000, true});
    world.current().penUp = true;
    world.setPosition(1.0 / 3, 0.0, std::nullopt);
    // Compared exactly: a value cut to six decimals, 0.333333, would fail.
    EXPECT_EQ(world.reportedPosition().x, 1.0 / 3);
}

} // namespace
} // namespace kestrel::graphics
