// The solid polygons of perspective mode, filed in a binary space partitioning tree.
//
// Each node holds one polygon. Its back child holds what lies behind the polygon's plane,
// its front child what lies in front of the plane. A polygon that lies on the plane
// (every vertex within 0.001 of it) joins the node's own chain of polygons in that plane;
// one that has vertices on both sides is split along the plane into a back half and a
// front half, which keep the plane, the centroid and the colour of the polygon they came
// from. Painting walks the tree once: at each node the side away from the eye first, then
// the node's chain, then the side of the eye, so nearer pieces always cover farther ones.
// Within a chain, seen from the front of the node's plane, later polygons cover earlier
// ones; seen from behind, earlier cover later.
//
// Rings are closed (the last vertex joins the first). A crossing point is computed from
// the two ends of its edge taken in one fixed order, so the halves on both sides of a
// cut, and later cuts of an edge that two pieces share, get the very same point: pieces
// that meet along a cut leave no crack between them.
//
// All vertices live in one pool and a polygon is a run of it; a polygon that was split
// leaves its run unused until the tree is cleared. Filing and the walk keep their own
// stacks, so a tree as deep as there are polygons does not grow the machine stack.
#pragma once

#include "graphics/perspective_camera.h"
#include "graphics/picture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::graphics {

struct Polygon {
    std::uint32_t first = 0; // the first vertex in the pool
    std::uint32_t count = 0;
    Vec3 normal;
    double offset = 0; // -normal . (a vertex)
    Vec3 centroid;
    double radius = 0; // no vertex lies farther from the centroid
    Rgb colour;
};

struct Plane {
    Vec3 normal;
    double offset = 0;
};

// A node keeps its polygon's plane beside the links, so a descent reads one record a step.
struct PolygonNode {
    Plane plane;
    std::int32_t polygon = -1;
    std::int32_t back = -1;
    std::int32_t front = -1;
    // The chain of polygons in this node's plane: the next one, and (at the head) the last.
    std::int32_t nextInPlane = -1;
    std::int32_t lastInPlane = -1;
};

enum class FilingResult { Filed, Degenerate, TooLarge };

// The most vertices the tree holds, split pieces included: 400 MB.
constexpr std::size_t kMostPolygonVertices = std::size_t{1} << 24;

class PolygonTree {
  public:
    explicit PolygonTree(std::size_t mostVertices = kMostPolygonVertices)
        : mostVertices_(mostVertices) {}

    // Files a closed ring of at least three vertices. Nothing is filed when the ring has no
    // area or a vertex that is not a finite point (Degenerate), or when the tree already
    // holds its most vertices (TooLarge).
    FilingResult file(std::span<const Vec3> ring, Rgb colour);
    void clear();

    // The polygons filed, and the pieces they became after splitting.
    std::int32_t count() const { return count_; }
    std::size_t pieces() const { return nodes_.size(); }
    bool empty() const { return root_ < 0; }

    std::span<const Vec3> ring(const Polygon& polygon) const {
        return {vertices_.data() + polygon.first, polygon.count};
    }

    // Calls paint(polygon) for every piece, from the farthest to the nearest seen from eye.
    template <typename Paint> void visitBackToFront(Vec3 eye, Paint paint) const;

  private:
    enum class Side { OnPlane, AllFront, AllBack, Spanning };
    struct Pending {
        std::int32_t polygon;
        std::int32_t node;
    };
    struct Visit {
        std::int32_t node;
        bool paintNow;
        bool eyeInFront;
    };

    void insert(std::int32_t polygon);
    void descend(std::int32_t polygon, std::int32_t node);
    Side classify(const Polygon& polygon, const Plane& plane);
    void split(std::int32_t polygon, const Plane& plane, std::int32_t& back, std::int32_t& front);
    std::int32_t addHalf(const std::vector<Vec3>& ring, const Polygon& whole);
    std::int32_t newNode(std::int32_t polygon);
    void attach(std::int32_t polygon, std::int32_t parent, bool front);
    void addToPlane(std::int32_t polygon, std::int32_t node);
    template <typename Paint> void paintNode(const Visit& visit, Paint& paint) const;

    std::size_t mostVertices_;
    std::vector<Vec3> vertices_;
    std::vector<Polygon> polygons_;
    std::vector<PolygonNode> nodes_;
    std::int32_t root_ = -1;
    std::int32_t count_ = 0;
    // Working space of filing, kept between calls.
    std::vector<Pending> pending_;
    std::vector<signed char> sides_;
    std::vector<Vec3> frontRing_;
    std::vector<Vec3> backRing_;
    mutable std::vector<Visit> walk_;
    mutable std::vector<std::int32_t> chain_;
};

template <typename Paint> void PolygonTree::visitBackToFront(Vec3 eye, Paint paint) const {
    if (root_ < 0) return;
    walk_.clear();
    walk_.push_back({root_, false, false});
    while (!walk_.empty()) {
        const Visit visit = walk_.back();
        walk_.pop_back();
        if (visit.paintNow) {
            paintNode(visit, paint);
            continue;
        }
        const PolygonNode& node = nodes_[static_cast<std::size_t>(visit.node)];
        const Polygon& polygon = polygons_[static_cast<std::size_t>(node.polygon)];
        // The eye in front of the plane: the back side is the far one.
        const Vec3 toEye = eye - vertices_[polygon.first];
        const bool eyeInFront = dot(toEye, polygon.normal) > 0;
        const std::int32_t farSide = eyeInFront ? node.back : node.front;
        const std::int32_t nearSide = eyeInFront ? node.front : node.back;
        // Pushed in reverse: the far side comes off the stack first.
        if (nearSide >= 0) walk_.push_back({nearSide, false, false});
        walk_.push_back({visit.node, true, eyeInFront});
        if (farSide >= 0) walk_.push_back({farSide, false, false});
    }
}

template <typename Paint> void PolygonTree::paintNode(const Visit& visit, Paint& paint) const {
    const auto polygonAt = [this](std::int32_t n) -> const Polygon& {
        return polygons_[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(n)].polygon)];
    };
    if (visit.eyeInFront) {
        for (std::int32_t n = visit.node; n >= 0;
             n = nodes_[static_cast<std::size_t>(n)].nextInPlane)
            paint(polygonAt(n));
        return;
    }
    chain_.clear();
    for (std::int32_t n = visit.node; n >= 0; n = nodes_[static_cast<std::size_t>(n)].nextInPlane)
        chain_.push_back(n);
    for (auto n = chain_.rbegin(); n != chain_.rend(); ++n)
        paint(polygonAt(*n));
}

} // namespace kestrel::graphics
