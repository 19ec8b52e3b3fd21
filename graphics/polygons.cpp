#include "graphics/polygons.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestrel::graphics {

namespace {

constexpr double kPlaneTolerance = 0.001;
// A normal shorter than this part of the product of its two edges comes from three
// vertices in line; an area this small against the ring's extent is no area at all.
constexpr double kFlatnessTolerance = 1e-12;

double lengthOf(Vec3 v) {
    return std::sqrt(dot(v, v));
}

// Twice the ring's vector area: the normal of a planar ring, whatever its first corners.
Vec3 areaNormal(std::span<const Vec3> ring) {
    Vec3 n;
    const Vec3* previous = &ring.back();
    for (const Vec3& current : ring) {
        n.x += (previous->y - current.y) * (previous->z + current.z);
        n.y += (previous->z - current.z) * (previous->x + current.x);
        n.z += (previous->x - current.x) * (previous->y + current.y);
        previous = &current;
    }
    return n;
}

double extentSquared(std::span<const Vec3> ring) {
    Vec3 low = ring.front();
    Vec3 high = ring.front();
    for (const Vec3& v : ring) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    const Vec3 d = high - low;
    return dot(d, d);
}

bool before(const Vec3& a, const Vec3& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

// Where the edge from a to b meets the plane, computed from its ends in one fixed order
// so that both directions of the edge give the same point.
Vec3 crossing(Vec3 a, Vec3 b, const Plane& plane) {
    if (before(b, a)) std::swap(a, b);
    const Vec3 d = b - a;
    const double t = -(dot(plane.normal, a) + plane.offset) / dot(plane.normal, d);
    return a + d * t;
}

signed char sideOf(double distance) {
    if (distance > kPlaneTolerance) return 1;
    if (distance < -kPlaneTolerance) return -1;
    return 0;
}

} // namespace

FilingResult PolygonTree::file(std::span<const Vec3> ring, Rgb colour) {
    if (ring.size() < 3 ||
        !std::all_of(ring.begin(), ring.end(), [](Vec3 v) { return isFinite(v); }))
        return FilingResult::Degenerate;
    if (vertices_.size() + ring.size() > mostVertices_) return FilingResult::TooLarge;
    const Vec3 area = areaNormal(ring);
    if (!(lengthOf(area) > kFlatnessTolerance * extentSquared(ring)))
        return FilingResult::Degenerate;
    // The plane through the first three vertices; when they lie in line, the ring's own.
    const Vec3 p = ring[0];
    const Vec3 q = ring[1];
    const Vec3 r = ring[2];
    Vec3 normal = cross(p - q, p - r);
    if (!(lengthOf(normal) > kFlatnessTolerance * lengthOf(p - q) * lengthOf(p - r))) normal = area;
    Polygon polygon;
    polygon.first = static_cast<std::uint32_t>(vertices_.size());
    polygon.count = static_cast<std::uint32_t>(ring.size());
    polygon.normal = normalise(normal);
    polygon.offset = -dot(polygon.normal, p);
    Vec3 sum;
    for (const Vec3& v : ring)
        sum = sum + v;
    polygon.centroid = sum * (1.0 / static_cast<double>(ring.size()));
    for (const Vec3& v : ring)
        polygon.radius = std::max(polygon.radius, lengthOf(v - polygon.centroid));
    polygon.colour = colour;
    vertices_.insert(vertices_.end(), ring.begin(), ring.end());
    polygons_.push_back(polygon);
    insert(static_cast<std::int32_t>(polygons_.size() - 1));
    ++count_;
    return FilingResult::Filed;
}

void PolygonTree::clear() {
    vertices_.clear();
    polygons_.clear();
    nodes_.clear();
    root_ = -1;
    count_ = 0;
}

std::int32_t PolygonTree::newNode(std::int32_t polygon) {
    const Polygon& p = polygons_[static_cast<std::size_t>(polygon)];
    PolygonNode node;
    node.plane = {p.normal, p.offset};
    node.polygon = polygon;
    nodes_.push_back(node);
    return static_cast<std::int32_t>(nodes_.size() - 1);
}

// The polygon goes below the parent on one side: into the empty slot there, or on down
// from the child that holds it.
void PolygonTree::attach(std::int32_t polygon, std::int32_t parent, bool front) {
    const auto at = static_cast<std::size_t>(parent);
    const std::int32_t child = front ? nodes_[at].front : nodes_[at].back;
    if (child >= 0) {
        pending_.push_back({polygon, child});
        return;
    }
    const std::int32_t node = newNode(polygon);
    (front ? nodes_[at].front : nodes_[at].back) = node;
}

void PolygonTree::addToPlane(std::int32_t polygon, std::int32_t node) {
    const std::int32_t added = newNode(polygon);
    PolygonNode& head = nodes_[static_cast<std::size_t>(node)];
    const std::int32_t last = head.lastInPlane >= 0 ? head.lastInPlane : node;
    nodes_[static_cast<std::size_t>(last)].nextInPlane = added;
    nodes_[static_cast<std::size_t>(node)].lastInPlane = added;
}

void PolygonTree::insert(std::int32_t polygon) {
    // 1. An empty tree takes the polygon as its root.
    if (root_ < 0) {
        root_ = newNode(polygon);
        return;
    }
    pending_.clear();
    pending_.push_back({polygon, root_});
    while (!pending_.empty()) {
        const Pending next = pending_.back();
        pending_.pop_back();
        descend(next.polygon, next.node);
    }
}

// Takes the polygon down from the node until it finds its slot, joins a plane, or is
// split, whose halves wait in pending_.
void PolygonTree::descend(std::int32_t polygon, std::int32_t node) {
    const Vec3 centroid = polygons_[static_cast<std::size_t>(polygon)].centroid;
    const double radius = polygons_[static_cast<std::size_t>(polygon)].radius;
    for (;;) {
        const Plane plane = nodes_[static_cast<std::size_t>(node)].plane;
        // 2. Which side of the node's plane the polygon lies on. A piece lies within its
        // polygon's sphere, so a sphere clear of the plane settles it at once.
        const double centre = dot(plane.normal, centroid) + plane.offset;
        Side side = centre - radius > kPlaneTolerance ? Side::AllFront
                    : centre + radius < -kPlaneTolerance
                        ? Side::AllBack
                        : classify(polygons_[static_cast<std::size_t>(polygon)], plane);
        if (side == Side::OnPlane) {
            addToPlane(polygon, node);
            return;
        }
        if (side == Side::Spanning) {
            // 3. and 4. Across the plane: its two halves go down their own sides.
            std::int32_t back = -1;
            std::int32_t front = -1;
            split(polygon, plane, back, front);
            attach(back, node, false);
            attach(front, node, true);
            return;
        }
        // 4. Wholly on one side: down that side, or into the empty slot there.
        PolygonNode& here = nodes_[static_cast<std::size_t>(node)];
        const std::int32_t child = side == Side::AllFront ? here.front : here.back;
        if (child < 0) {
            const std::int32_t added = newNode(polygon);
            PolygonNode& parent = nodes_[static_cast<std::size_t>(node)];
            (side == Side::AllFront ? parent.front : parent.back) = added;
            return;
        }
        node = child;
    }
}

PolygonTree::Side PolygonTree::classify(const Polygon& polygon, const Plane& plane) {
    sides_.resize(polygon.count);
    bool anyFront = false;
    bool anyBack = false;
    const Vec3* v = vertices_.data() + polygon.first;
    for (std::uint32_t i = 0; i < polygon.count; ++i) {
        const signed char side = sideOf(dot(plane.normal, v[i]) + plane.offset);
        sides_[i] = side;
        anyFront = anyFront || side > 0;
        anyBack = anyBack || side < 0;
    }
    if (anyFront && anyBack) return Side::Spanning;
    if (anyBack) return Side::AllBack;
    return anyFront ? Side::AllFront : Side::OnPlane;
}

// Uses the sides classify left for this polygon.
void PolygonTree::split(std::int32_t index, const Plane& plane, std::int32_t& back,
                        std::int32_t& front) {
    const Polygon whole = polygons_[static_cast<std::size_t>(index)];
    frontRing_.clear();
    backRing_.clear();
    const Vec3* v = vertices_.data() + whole.first;
    std::uint32_t previous = whole.count - 1;
    for (std::uint32_t i = 0; i < whole.count; previous = i++) {
        // An edge from one side to the other adds its crossing to both halves first.
        if (sides_[previous] * sides_[i] < 0) {
            const Vec3 c = crossing(v[previous], v[i], plane);
            frontRing_.push_back(c);
            backRing_.push_back(c);
        }
        if (sides_[i] >= 0) frontRing_.push_back(v[i]);
        if (sides_[i] <= 0) backRing_.push_back(v[i]);
    }
    back = addHalf(backRing_, whole);
    front = addHalf(frontRing_, whole);
}

std::int32_t PolygonTree::addHalf(const std::vector<Vec3>& ring, const Polygon& whole) {
    Polygon half = whole;
    half.first = static_cast<std::uint32_t>(vertices_.size());
    half.count = static_cast<std::uint32_t>(ring.size());
    vertices_.insert(vertices_.end(), ring.begin(), ring.end());
    polygons_.push_back(half);
    return static_cast<std::int32_t>(polygons_.size() - 1);
}

} // namespace kestrel::graphics
