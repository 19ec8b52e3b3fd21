// The camera of perspective mode: where the eye is, what it looks at, and how a point in
// space becomes a point on the surface.
//
// The eye, the point looked at and the light are the positions of the special turtles
// -1, -2 and -3 divided by the 3D scale; the forward axis of turtle -2 hints which way is
// up. From them the camera keeps three unit axes: dir from the eye to the target, right =
// dir x upHint and up = right x dir. A world point p goes to view space as
//   vx = (right.p - right.eye) cot,  vy = (up.p - up.eye) cot,  vz = dir.p - dir.eye,
// with cot = cot(fov / 2), so the viewing pyramid is |vx| <= vz, |vy| <= vz. Inside it,
// (vx / vz, vy / vz) lies in [-1, 1] and is scaled by max(centreX, centreY) to surface
// units (origin at the centre, y up), rounded to whole pixels. Two depth planes,
// depthLow <= vz <= depthHigh, bound the view along dir.
//
// A camera whose eye sits on its target, or whose up hint runs along the line of sight,
// has no view: nothing is in view until the special turtles move apart. Points and
// segments with a coordinate that is not finite are never in view.
#pragma once

#include "graphics/turtle_projection.h"
#include "graphics/turtle_state.h"

#include <optional>

namespace kestrel::graphics {

struct ViewPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The bits of a view point's clip code: which side of which plane it lies beyond.
enum ClipBit : int {
    kBeyondLeft = 1,
    kBeyondRight = 2,
    kBeyondBottom = 4,
    kBeyondTop = 8,
    kBeyondFar = 16,
    kBeyondNear = 32,
};

class TThreeD {
  public:
    TThreeD();

    // Recomputes the camera from the special turtles and the surface's centre.
    void updateCamera(const TurtleState& eye, const TurtleState& target, const TurtleState& light,
                      int centreX, int centreY);
    // The field of view in degrees and the depth limits as the view depths of the world
    // points (0, 0, depthA) and (0, 0, depthB), both in turtle units, with the camera as
    // it stands now.
    void setClip(double fovDegrees, double depthA, double depthB);

    ViewPoint toView(Vec3 p) const;
    int clipCode(const ViewPoint& v) const;
    // The visible part of the segment from a to b (view-scaled world points) as surface
    // points, or nothing when none of it is in view.
    std::optional<ProjectedSegment> clipAndProject(Vec3 a, Vec3 b) const;
    // The surface point of a view-scaled world point, or nothing when it is out of view.
    std::optional<SurfacePoint> projectPoint(Vec3 p) const;

    bool hasView() const { return hasView_; }
    Vec3 eye() const { return eye_; }
    Vec3 target() const { return target_; }
    Vec3 light() const { return light_; }
    Vec3 right() const { return right_; }
    Vec3 up() const { return up_; }
    Vec3 dir() const { return dir_; }
    double cot() const { return cot_; }
    double scale() const { return scale_; }
    double depthHigh() const { return depthHigh_; }
    double depthLow() const { return depthLow_; }

  protected:
    // An inside view point on the surface, rounded to whole pixels.
    SurfacePoint projectInside(const ViewPoint& v) const;

    Vec3 light_{-10, 100, 50};

  private:
    Vec3 eye_;
    Vec3 target_;
    Vec3 upHint_{0, 1, 0};
    Vec3 right_;
    Vec3 up_;
    Vec3 dir_;
    double fov_;
    double cot_ = 0;
    double offsetR_ = 0;
    double offsetU_ = 0;
    double offsetD_ = 0;
    double scale_ = 0;
    double depthHigh_ = 1000000;
    double depthLow_ = -1000000;
    bool hasView_ = false;
};

// Vector arithmetic of the 3D view.
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Divides by the length; a length below 1e-25 counts as 1e-25, so a zero vector stays zero.
Vec3 normalise(Vec3 v);
bool isFinite(Vec3 v);

} // namespace kestrel::graphics
