// Turtle motion: the boundary modes, the moves and turns of the current turtle, and the
// turtle shapes the screen window paints over the picture.
//
// In the flat modes a turtle's x and y are surface units: the user's coordinates times
// the scrunch. The flat turtle lives in -W/2 ... W/2 by -H/2 ... H/2 (the halves of the
// surface size truncated): `wrap` carries a move that leaves through one edge on from
// the opposite edge, at most 32 edges deep; `fence` stops it on the edge and reports
// OutOfBounds; `window` lets it go anywhere. In `wrap` mode the virtual position is where
// the turtle would stand on an endless plane; an absolute move starts from it while the
// last absolute move ended outside. In perspective, positions are world coordinates,
// unscrunched and unbounded; moves draw through the TurtleProjection.
//
// Every change to the current turtle is bracketed by refreshTurtle(false) and
// refreshTurtle(true): the first reports the area of the old shape, the second computes
// the new shape segments (picture pixels) and reports their area. The world reports
// status changes through the surface's view.
//
// Failures that the interpreter must report come back as MoveStatus; nothing here
// raises a Logo error.
#pragma once

#include "graphics/surface.h"
#include "graphics/turtle_projection.h"
#include "graphics/turtle_state.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::graphics {

enum class BoundaryMode { Wrap = 0, Fence = 1, Window = 2, Perspective = 3 };
enum class MoveStatus { Done, OutOfBounds };

constexpr int kMaxWrapDepth = 32;
constexpr double kWorldScale = 1000.0;

struct GraphicsOptions {
    int width = kDefaultSurfaceSize;
    int height = kDefaultSurfaceSize;
    bool expertMode = false;
    bool paletteMode = false;
    int devicePaletteEntries = Palette::kMaxEntries;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

class TurtleWorld {
  public:
    explicit TurtleWorld(const GraphicsOptions& options = {});

    Surface& surface() { return surface_; }
    TurtleTable& turtles() { return turtles_; }
    const TurtleTable& turtles() const { return turtles_; }
    TurtleState& current() { return turtles_.current(); }
    BoundaryMode mode() const { return mode_; }
    bool perspective() const { return mode_ == BoundaryMode::Perspective; }
    bool expertMode() const { return expertMode_; }

    void setProjection(TurtleProjection* projection) { projection_ = projection; }
    // The stored perspective polygons (0 without a projection).
    std::int32_t polygonCount() const { return projection_ ? projection_->polygonCount() : 0; }
    // The picture of a picture turtle by its number (nothing: the slot is empty).
    void setPictureTurtleSize(std::function<std::optional<PictureSize>(int)> size) {
        pictureTurtleSize_ = std::move(size);
    }
    // Without a view nothing paints the turtles; this check stands in for the paint of a
    // shown picture turtle that changed, so that an empty slot is still found and told.
    void setUnpaintedPictureCheck(std::function<void(int)> check) {
        unpaintedPictureCheck_ = std::move(check);
    }

    // The pen the current turtle draws with.
    PenState& currentPen();

    void refreshTurtle(bool show);
    void refreshAllTurtles(bool show);

    MoveStatus forward(double distance);
    // Absolute moves to x, y (and z), in user units; an absent coordinate stays.
    MoveStatus setPosition(std::optional<double> x, std::optional<double> y,
                           std::optional<double> z);
    MoveStatus home();
    // The flat and 3D absolute moves without refresh (for ellipsearc and other Parts).
    MoveStatus moveTo(double x, double y);
    void moveTo3(Vec3 to);

    void right(double degrees);
    void up(double degrees);
    void rightRoll(double degrees);
    void setHeading(double degrees);
    void setPitch(double degrees);
    void setRoll(double degrees);
    double heading() const;
    double pitch() const;
    double roll() const;

    // The current turtle's position in user units, before rounding for output.
    Vec3 userPosition() const;
    // pos and posxyz: the user position rounded for output.
    Vec3 reportedPosition() const;
    double towards(double x, double y) const;
    std::array<double, 3> towardsXyz(Vec3 target) const;

    void clearScreen() { clear(true, true); }
    void clean() { clear(false, true); }
    void wrap();
    void fence() { setFlatMode(BoundaryMode::Fence); }
    void window() { setFlatMode(BoundaryMode::Window); }
    void enterPerspective();

    double xScrunch() const { return xScrunch_; }
    double yScrunch() const { return yScrunch_; }
    void setScrunch(double xs, double ys);

    void showTurtle();
    void hideTurtle();
    void setBitmapTurtle(bool picture);

    // Draws the arc; shouldStop is asked after each point (a halt ends the arc early).
    MoveStatus ellipseArc(double angle, double radius1, double radius2, double start,
                          const std::function<bool()>& shouldStop);

    // Makes a turtle current (see TurtleTable::select); ownPen, when given, is also
    // the own-pen flag of turtles created on the way and of the selected one.
    bool selectTurtle(std::int64_t number, std::optional<bool> ownPen);

    // The current turtle's picture pixel; nothing when it does not project.
    std::optional<PixelPoint> turtlePixel();
    // The same for turtle n of the table.
    std::optional<PixelPoint> turtlePixelOf(int number);

    std::string statusText(StatusItem item) const;
    void publish(StatusItem item) const { surface_.publish(item); }

  private:
    int halfWidth() const { return surface_.width() / 2; }
    int halfHeight() const { return surface_.height() / 2; }
    bool insideBounds(double x, double y) const;
    void setVirtualToPosition();

    MoveStatus forwardFlat(double distance);
    MoveStatus forwardFlatStep(double distance);
    MoveStatus leaveThroughEdge(SurfacePoint start, SurfacePoint edge, SurfacePoint opposite,
                                double remaining);
    MoveStatus leaveWithoutCrossing(SurfacePoint start, double tx, double ty);
    void forward3(double distance);
    void drawFlat(SurfacePoint from, SurfacePoint to);
    void draw3(Vec3 from, Vec3 to);
    SurfacePoint ellipsePoint(double t, double r1, double r2, Vec3 centre) const;
    MoveStatus moveToArcPoint(SurfacePoint flat, Vec3 world);

    void clear(bool resetTurtles, bool erasePicture);
    void setFlatMode(BoundaryMode mode);
    void setOrientationAngles(std::optional<double> pitch, std::optional<double> roll);
    void publishAngles() const;
    void publishEverything() const;
    void updateShape(TurtleState& turtle);
    std::optional<PixelRect> shapeArea(const TurtleState& turtle, int number);
    void refresh(int number, bool show);
    void viewChanged();
    Vec3 position() const;

    Surface surface_;
    TurtleTable turtles_;
    TurtleProjection* projection_ = nullptr;
    std::function<std::optional<PictureSize>(int)> pictureTurtleSize_;
    std::function<void(int)> unpaintedPictureCheck_;
    PenState globalPen_;
    BoundaryMode mode_ = BoundaryMode::Wrap;
    bool expertMode_;
    double xScrunch_ = 1.0;
    double yScrunch_ = 1.0;
    double zScrunch_ = 1.0;
    double inverseXScrunch_ = 1.0;
    double inverseYScrunch_ = 1.0;
    double inverseZScrunch_ = 1.0;
    Vec3 virtual_;
    bool positionWrapped_ = false;
    int wrapDepth_ = 0;
};

class TThreeDSolid;

// The program's one turtle world; configureGraphics replaces it with a fresh one. Its
// perspective engine is made with it and installed as its projection.
TurtleWorld& turtleWorld();
TThreeDSolid& threeDSolid();
void configureGraphics(const GraphicsOptions& options);
// Runs on every turtle world as it is made, before first use (plugs the other parts of
// the graphics layer in).
void addWorldSetUp(std::function<void(TurtleWorld&)> setUp);

} // namespace kestrel::graphics
