// The plug for perspective drawing: how 3D turtle moves reach the projection.
//
// In perspective mode every move hands its segment, in world coordinates already divided
// by the 3D scale, to the projection installed here; the projection clips and projects it
// and answers the visible part as surface points (origin at the centre, y up, picture
// pixel units), which the flat line drawer then draws with the turtle's pen. The same
// projection turns a single point into a surface point (the turtle's pixel), keeps the
// polygon capture (every drawn end point is offered to it; the capture itself decides
// what to keep), and rebuilds its view from the three special turtles whenever one of
// them changes. Until a projection is installed, 3D segments draw nothing, a 3D point is
// never in view, and the view calls do nothing.
#pragma once

#include "graphics/turtle_state.h"

#include <cstdint>
#include <optional>

namespace kestrel::graphics {

struct SurfacePoint {
    double x = 0;
    double y = 0;
};

struct ProjectedSegment {
    SurfacePoint from;
    SurfacePoint to;
};

class TurtleProjection {
  public:
    virtual ~TurtleProjection() = default;
    virtual std::optional<ProjectedSegment> projectSegment(Vec3 from, Vec3 to) = 0;
    virtual std::optional<SurfacePoint> projectPoint(Vec3 point) = 0;
    // An end point of a drawn 3D segment, scaled.
    virtual void captureVertex(Vec3 point) = 0;
    // The eye, target (its forward axis is the view's up) and light.
    virtual void viewChanged(const TurtleState& eye, const TurtleState& target,
                             const TurtleState& light) = 0;
    // Entering perspective: reset the view and the clip (60 100000 -100000), redraw the
    // stored polygons.
    virtual void enterPerspective(const TurtleState& eye, const TurtleState& target,
                                  const TurtleState& light) = 0;
    // clearscreen, clean and wrap: end any capture and forget the stored polygons.
    virtual void clearPolygons() = 0;
    // The polygons stored; the status window shows them instead of the lines drawn.
    virtual std::int32_t polygonCount() const { return 0; }
};

} // namespace kestrel::graphics
