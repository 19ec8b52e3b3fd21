// The engine of perspective mode: the camera of TThreeD with polygon capture, the
// polygon tree and flat lighting, plugged into the turtle world as its projection.
//
// Capture runs from polystart to polyend: every drawn 3D move offers its end point, and
// the capture keeps it unless it is the first vertex again (within 1e-12 in every
// coordinate), so the move that closes a ring adds nothing. polyend files the ring, in
// the pen colour of that moment, into the tree; clearscreen, clean and wrap end the
// capture and empty the tree.
//
// Painting replaces the picture: it is cleared to the screen colour and every piece is
// filled, without outline, from the farthest to the nearest. A piece is lit by its
// angle to the light: each channel becomes the pen channel + ambient x 255 + |cos| x
// diffuse x 255, kept within 0 ... 255. A piece is painted only when every vertex lies
// inside the viewing pyramid in front of the eye.
//
// There is one engine per turtle world (threeDSolid() in turtle_world.h).
#pragma once

#include "graphics/perspective_camera.h"
#include "graphics/polygons.h"
#include "graphics/surface.h"
#include "graphics/turtle_projection.h"

#include <cstdint>
#include <vector>

namespace kestrel::graphics {

enum class CaptureResult {
    Done,
    AlreadyCapturing, // polystart during a capture: that capture was dropped
    NotCapturing,     // polyend without polystart
    TooFewVertices,   // polyend with fewer than 3 usable vertices, or no area
    TooManyVertices,  // polyend when the ring or the tree outgrew its memory
};

class TThreeDSolid final : public TThreeD, public TurtleProjection {
  public:
    // A ring, and the tree, hold at most mostVertices vertices.
    explicit TThreeDSolid(Surface& surface, std::size_t mostVertices = kMostPolygonVertices)
        : surface_(surface), tree_(mostVertices), mostVertices_(mostVertices) {}

    // The projection plug.
    std::optional<ProjectedSegment> projectSegment(Vec3 from, Vec3 to) override;
    std::optional<SurfacePoint> projectPoint(Vec3 point) override;
    void captureVertex(Vec3 point) override { capturePoint(point); }
    void viewChanged(const TurtleState& eye, const TurtleState& target,
                     const TurtleState& light) override;
    void enterPerspective(const TurtleState& eye, const TurtleState& target,
                          const TurtleState& light) override;
    void clearPolygons() override;
    std::int32_t polygonCount() const override { return tree_.count(); }

    void capturePoint(Vec3 point);
    CaptureResult polyStart();
    CaptureResult polyEnd(Rgb colour);
    bool capturing() const { return capturing_; }
    std::size_t capturedVertices() const { return captured_.size(); }

    // Paints the polygons when there are any.
    void polyView();
    double ambient() const { return ambient_; }
    double diffuse() const { return diffuse_; }
    void setLight(double ambient, double diffuse);

    const PolygonTree& tree() const { return tree_; }
    // The colour a polygon of this colour and facing is painted in.
    Rgb shade(const Polygon& polygon) const;

  private:
    void paintPolygons();
    void paintPolygon(const Polygon& polygon);
    bool projectRing(const Polygon& polygon);

    Surface& surface_;
    PolygonTree tree_;
    std::size_t mostVertices_;
    bool capturing_ = false;
    bool overflowed_ = false; // the ring reached its most vertices and dropped the rest
    std::vector<Vec3> captured_;
    double ambient_ = 0.3;
    double diffuse_ = 0.6;
    std::vector<PixelPoint> points_;
};

} // namespace kestrel::graphics
