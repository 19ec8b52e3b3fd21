/*
 * Collects turtle moves into polygons, paints them lit and filled, and answers projection calls
 * through the inherited camera. Points go from capturePoint into captured_, from there into the
 * tree at polyEnd, and on painting through projectRing and shade to the picture. Filed polygons
 * stay until clearPolygons. A new light repaints at once, but a changed view shows in the polygons
 * only at the next polyView.
 */
#include "graphics/perspective_solid.h"

#include "graphics/shapes.h"

#include <cmath>

namespace kestrel::graphics {

namespace {

constexpr double kDefaultFieldOfView = 60;
// For an eye looking down the z axis dir.z is -1, so depth B, at z = -100000, becomes the far
// limit and depth A the near one.
constexpr double kDefaultDepthA = 100000;
constexpr double kDefaultDepthB = -100000;

bool sameWithinSnap(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) <= kSnapTolerance && std::fabs(a.y - b.y) <= kSnapTolerance &&
           std::fabs(a.z - b.z) <= kSnapTolerance;
}

std::uint8_t channelOf(double value) {
    // Written as a negation so that not-a-number also gives 0. Both limits are tested before the
    // cast, which is undefined for values out of range.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(value);
}

} // namespace

std::optional<ProjectedSegment> TThreeDSolid::projectSegment(Vec3 from, Vec3 to) {
    return clipAndProject(from, to);
}

std::optional<SurfacePoint> TThreeDSolid::projectPoint(Vec3 point) {
    // The class name is needed: an unqualified call would find this override and recurse without
    // end.
    return TThreeD::projectPoint(point);
}

void TThreeDSolid::viewChanged(const TurtleState& eye, const TurtleState& target,
                               const TurtleState& light) {
    updateCamera(eye, target, light, surface_.centreX(), surface_.centreY());
}

void TThreeDSolid::enterPerspective(const TurtleState& eye, const TurtleState& target,
                                    const TurtleState& light) {
    // The camera must be updated first, because setClip derives the depth limits from its current
    // direction and offset.
    viewChanged(eye, target, light);
    setClip(kDefaultFieldOfView, kDefaultDepthA, kDefaultDepthB);
    polyView();
}

void TThreeDSolid::clearPolygons() {
    capturing_ = false;
    overflowed_ = false;
    captured_.clear();
    tree_.clear();
}

// ---- capture ------------------------------------------------------------------------

void TThreeDSolid::capturePoint(Vec3 point) {
    if (!capturing_) return;
    // Only the first vertex is compared, and before the limit is tested, so closing a ring that is
    // exactly full does not count as overflow.
    if (!captured_.empty() && sameWithinSnap(point, captured_.front())) return;
    if (captured_.size() >= mostVertices_) {
        overflowed_ = true;
        return;
    }
    captured_.push_back(point);
}

CaptureResult TThreeDSolid::polyStart() {
    captured_.clear();
    overflowed_ = false;
    // A second polystart ends the capture as well as reporting it, so the one after it starts
    // afresh.
    if (capturing_) {
        capturing_ = false;
        return CaptureResult::AlreadyCapturing;
    }
    capturing_ = true;
    return CaptureResult::Done;
}

CaptureResult TThreeDSolid::polyEnd(Rgb colour) {
    const bool wasCapturing = capturing_;
    capturing_ = false;
    CaptureResult result = CaptureResult::NotCapturing;
    // Overflow is tested first, since a ring that lost vertices must not be filed. Whatever the
    // result, the capture ends and its points are discarded.
    if (wasCapturing && overflowed_) {
        result = CaptureResult::TooManyVertices;
    } else if (wasCapturing && captured_.size() < 3) {
        result = CaptureResult::TooFewVertices;
    } else if (wasCapturing) {
        switch (tree_.file(captured_, colour)) {
        case FilingResult::Filed: result = CaptureResult::Done; break;
        case FilingResult::Degenerate: result = CaptureResult::TooFewVertices; break;
        case FilingResult::TooLarge: result = CaptureResult::TooManyVertices; break;
        }
    }
    captured_.clear();
    overflowed_ = false;
    if (result == CaptureResult::Done) surface_.publish(StatusItem::Vectors);
    return result;
}

// ---- painting -----------------------------------------------------------------------

void TThreeDSolid::setLight(double ambient, double diffuse) {
    ambient_ = ambient;
    diffuse_ = diffuse;
    polyView();
}

void TThreeDSolid::polyView() {
    // With no polygons the picture is left alone rather than cleared.
    if (!tree_.empty()) paintPolygons();
}

void TThreeDSolid::paintPolygons() {
    // 1. The polygons replace whatever the picture held.
    surface_.clearPicture();
    // 2. and 3. Every piece from the farthest to the nearest, without outline.
    tree_.visitBackToFront(eye(), [this](const Polygon& polygon) { paintPolygon(polygon); });
}

Rgb TThreeDSolid::shade(const Polygon& polygon) const {
    const Vec3 toLight = normalise(light_ - polygon.centroid);
    // The absolute cosine lights both faces alike. With ambient 0.3, diffuse 0.6 and a face square
    // to the light, base is 76.5 + 153 = 229.5, so pen (100, 0, 200) is painted (255, 229, 255).
    const double lit = std::fabs(dot(toLight, polygon.normal)) * diffuse_ * 255;
    const double base = ambient_ * 255 + lit;
    const Rgb c = polygon.colour;
    return {channelOf(c.red + base), channelOf(c.green + base), channelOf(c.blue + base)};
}

void TThreeDSolid::paintPolygon(const Polygon& polygon) {
    // Fewer than three distinct neighbouring pixels enclose nothing to fill. After a false return
    // points_ may hold part of a ring and must not be used.
    if (!projectRing(polygon) || points_.size() <= 2) return;
    fillPolygon(surface_.picture(), points_, surface_.deviceColour(shade(polygon)));
}

// The ring in picture pixels; false when a vertex lies outside the viewing pyramid or not
// in front of the eye.
bool TThreeDSolid::projectRing(const Polygon& polygon) {
    points_.clear();
    if (!hasView()) return false;
    const double s = scale();
    const std::int64_t cx = surface_.centreX();
    const std::int64_t cy = surface_.centreY();
    for (const Vec3& vertex : tree_.ring(polygon)) {
        const ViewPoint v = toView(vertex);
        // Tested before the division, and negated so that not-a-number is refused too.
        if (!(v.z > 0)) return false;
        const double u = v.x / v.z;
        const double w = -v.y / v.z;
        if (!(u >= -1 && u <= 1 && w >= -1 && w <= 1)) return false;
        // With centre (400, 300) the scale is 400, so view point (1, 0.5, 2) gives u = 0.5, w =
        // -0.25 and pixel (600, 200).
        const PixelPoint p{roundToPixel(s * u) + cx, roundToPixel(s * w) + cy};
        if (points_.empty() || !(points_.back() == p)) points_.push_back(p);
    }
    return true;
}

} // namespace kestrel::graphics
