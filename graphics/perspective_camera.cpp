#include "graphics/perspective_camera.h"

#include "graphics/picture.h"
#include "graphics/turtle_world.h"

#include <algorithm>
#include <cmath>

namespace kestrel::graphics {

namespace {

constexpr double kShortestLength = 1e-25;
constexpr double kDefaultFieldOfView = 60.0;
// Each end crosses each of the six planes at most once; more moves than that mean the
// arithmetic is circling at the apex of the pyramid, where nothing can be seen.
constexpr int kMostClipSteps = 12;

Vec3 scaledPosition(const TurtleState& t) {
    return {t.x / kWorldScale, t.y / kWorldScale, t.z / kWorldScale};
}

bool isFinite(const ViewPoint& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ViewPoint along(const ViewPoint& p, const ViewPoint& q, double t) {
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
}

// Moves p onto the plane of its first clip bit in the order far, near, left, right,
// bottom, top; false when the crossing cannot be computed.
bool moveOntoPlane(ViewPoint& p, const ViewPoint& q, int code, double high, double low) {
    double t;
    if (code & kBeyondFar) {
        t = (high - p.z) / (q.z - p.z);
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.z = high;
    } else if (code & kBeyondNear) {
        t = (p.z - low) / (p.z - q.z);
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.z = low;
    } else if (code & kBeyondLeft) {
        t = (p.z + p.x) / (p.x - q.x - (q.z - p.z));
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.x = -p.z;
    } else if (code & kBeyondRight) {
        t = (p.z - p.x) / (q.x - p.x - (q.z - p.z));
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.x = p.z;
    } else if (code & kBeyondBottom) {
        t = (p.z + p.y) / (p.y - q.y - (q.z - p.z));
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.y = -p.z;
    } else {
        t = (p.z - p.y) / (q.y - p.y - (q.z - p.z));
        if (!std::isfinite(t)) return false;
        p = along(p, q, t);
        p.y = p.z;
    }
    return true;
}

} // namespace

Vec3 normalise(Vec3 v) {
    double length = std::sqrt(dot(v, v));
    if (std::fabs(length) < kShortestLength) length = kShortestLength;
    return {v.x / length, v.y / length, v.z / length};
}

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TThreeD::TThreeD() : fov_(kDefaultFieldOfView * kDegreesToRadians) {
    cot_ = std::cos(fov_ / 2) / std::sin(fov_ / 2);
}

void TThreeD::updateCamera(const TurtleState& eye, const TurtleState& target,
                           const TurtleState& light, int centreX, int centreY) {
    // 1. The three points, and the target's forward axis as the hint of up.
    eye_ = scaledPosition(eye);
    target_ = scaledPosition(target);
    light_ = scaledPosition(light);
    upHint_ = target.orientation.column(1);
    // 2. The viewport.
    scale_ = std::max(centreX, centreY);
    // 3. The half-angle cotangent.
    cot_ = std::cos(fov_ / 2) / std::sin(fov_ / 2);
    // 4. The view axes.
    const Vec3 sight = target_ - eye_;
    dir_ = normalise(sight);
    const Vec3 side = cross(dir_, upHint_);
    right_ = normalise(side);
    up_ = normalise(cross(right_, dir_));
    // 5. The offsets that put the eye at the origin of view space.
    offsetR_ = -dot(right_, eye_);
    offsetU_ = -dot(up_, eye_);
    offsetD_ = -dot(dir_, eye_);
    hasView_ = std::sqrt(dot(sight, sight)) >= kShortestLength &&
               std::sqrt(dot(side, side)) >= kShortestLength && isFinite(eye_) &&
               isFinite(target_) && isFinite(upHint_) && std::isfinite(cot_);
}

void TThreeD::setClip(double fovDegrees, double depthA, double depthB) {
    fov_ = fovDegrees * kDegreesToRadians;
    cot_ = std::cos(fov_ / 2) / std::sin(fov_ / 2);
    depthHigh_ = offsetD_ + dir_.z * (depthB / kWorldScale);
    depthLow_ = offsetD_ + dir_.z * (depthA / kWorldScale);
}

ViewPoint TThreeD::toView(Vec3 p) const {
    return {(dot(right_, p) + offsetR_) * cot_, (dot(up_, p) + offsetU_) * cot_,
            dot(dir_, p) + offsetD_};
}

int TThreeD::clipCode(const ViewPoint& v) const {
    int code = 0;
    if (v.x < -v.z) code |= kBeyondLeft;
    if (v.x > v.z) code |= kBeyondRight;
    if (v.y < -v.z) code |= kBeyondBottom;
    if (v.y > v.z) code |= kBeyondTop;
    if (v.z > depthHigh_) code |= kBeyondFar;
    if (v.z < depthLow_) code |= kBeyondNear;
    return code;
}

SurfacePoint TThreeD::projectInside(const ViewPoint& v) const {
    const double u = v.z == 0 ? v.x : v.x / v.z;
    const double w = v.z == 0 ? v.y : v.y / v.z;
    return {static_cast<double>(roundToPixel(scale_ * u)),
            static_cast<double>(roundToPixel(scale_ * w))};
}

std::optional<ProjectedSegment> TThreeD::clipAndProject(Vec3 a, Vec3 b) const {
    if (!hasView_) return std::nullopt;
    ViewPoint p = toView(a);
    ViewPoint q = toView(b);
    if (!isFinite(p) || !isFinite(q)) return std::nullopt;
    for (int step = 0; step <= kMostClipSteps; ++step) {
        // 1. Both inside: visible; both beyond one plane: not.
        const int codeP = clipCode(p);
        const int codeQ = clipCode(q);
        if ((codeP | codeQ) == 0) return ProjectedSegment{projectInside(p), projectInside(q)};
        if (codeP & codeQ) return std::nullopt;
        // 2. Move the first end that is outside onto a plane it lies beyond.
        const bool ok = codeP != 0 ? moveOntoPlane(p, q, codeP, depthHigh_, depthLow_)
                                   : moveOntoPlane(q, p, codeQ, depthHigh_, depthLow_);
        if (!ok || !isFinite(p) || !isFinite(q)) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SurfacePoint> TThreeD::projectPoint(Vec3 p) const {
    if (!hasView_) return std::nullopt;
    const ViewPoint v = toView(p);
    if (!isFinite(v) || clipCode(v) != 0) return std::nullopt;
    return projectInside(v);
}

} // namespace kestrel::graphics
