/*
 * Turns a segment into pixel writes. drawLine clamps the ends and picks the pixel operation, and
 * drawWithPlot sends the line to the thin or the wide path by pen width. The thin path clips a
 * range of steps and then walks a pointer through it; the wide path works out one interval of x
 * per row. Both clip before they form a pixel pointer and hand each covered pixel to the plot
 * functor once, which inverting relies on.
 */
#include "graphics/line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kestrel::graphics {

namespace {

// Products of two clamped coordinates need more than 64 bits.
__extension__ typedef __int128 WideInt;

// With ends clamped to this, an extent is at most 2^41, so it and its double fit in 64 bits; only
// products need WideInt.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 40;

PixelPoint clampPoint(PixelPoint p) {
    return {std::clamp(p.x, -kCoordinateLimit, kCoordinateLimit),
            std::clamp(p.y, -kCoordinateLimit, kCoordinateLimit)};
}

// Converting a double outside the range of int is undefined, so the value is limited first.
int clampToInt(double v) {
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

std::int64_t ceilDiv(WideInt num, WideInt den) { // num > 0, den > 0
    return static_cast<std::int64_t>((num + den - 1) / den);
}

struct CopyPixel {
    Pixel colour;
    void operator()(Pixel* p) const { *p = colour; }
};

struct InvertPixel {
    void operator()(Pixel* p) const { *p ^= kColourMask; }
};

// A thin line walked along its longer (major) axis: pixel m lies m steps along the major
// axis and floor((2 * minorExtent * m + steps) / (2 * steps)) along the minor one.
struct ThinLine {
    std::int64_t major0, minor0; // start pixel on each axis
    int majorSign, minorSign;    // +1 or -1
    std::int64_t steps;          // major extent
    std::int64_t minorExtent;    // |minor delta| <= steps
    int majorSize, minorSize;    // picture extent on each axis
    std::ptrdiff_t majorStride, minorStride;
    bool xMajor;
};

// The longer axis becomes the major one, x on a tie. From (2,3) to (7,1) gives steps 5,
// minorExtent 2, a major stride of 1 and a minor stride of minus one row. The strides assume that
// rows follow each other without padding.
ThinLine describeLine(const Picture& picture, PixelPoint from, PixelPoint to) {
    const std::int64_t dx = std::llabs(to.x - from.x);
    const std::int64_t dy = std::llabs(to.y - from.y);
    const int sx = to.x < from.x ? -1 : 1;
    const int sy = to.y < from.y ? -1 : 1;
    const std::ptrdiff_t w = picture.width();
    if (dx >= dy)
        return {from.x,          from.y,           sx, sy,     dx,  dy,
                picture.width(), picture.height(), sx, sy * w, true};
    return {from.y, from.x, sy, sx, dy, dx, picture.height(), picture.width(), sy * w, sx, false};
}

// With steps 5 and minorExtent 2 the offsets for m = 0 to 5 are 0 0 1 1 2 2. A zero-length line
// would divide by zero, hence the early answer.
std::int64_t minorOffsetAt(const ThinLine& line, std::int64_t m) {
    if (line.steps == 0) return 0;
    const WideInt twice = 2 * static_cast<WideInt>(line.steps);
    return static_cast<std::int64_t>((2 * static_cast<WideInt>(line.minorExtent) * m + line.steps) /
                                     twice);
}

// The steps m in [first, last] whose pixel lies inside the picture; false when none does.
bool clipSteps(const ThinLine& line, std::int64_t& first, std::int64_t& last) {
    // 1. The major axis is linear in m.
    std::int64_t lo = line.majorSign > 0 ? -line.major0 : line.major0 - (line.majorSize - 1);
    std::int64_t hi = line.majorSign > 0 ? line.majorSize - 1 - line.major0 : line.major0;
    // A line going right from x = -3 in a picture 10 wide keeps steps 3 to 12 at most.
    first = std::max(first, lo);
    last = std::min(last, hi);
    if (first > last) return false;
    // 2. The minor offset j(m) is non-decreasing; find the steps where it stays in range.
    const std::int64_t jlo = line.minorSign > 0 ? -line.minor0 : line.minor0 - (line.minorSize - 1);
    const std::int64_t jhi = line.minorSign > 0 ? line.minorSize - 1 - line.minor0 : line.minor0;
    if (jhi < 0 || jlo > line.minorExtent) return false;
    // A level line has no minor limit left to solve, and twoE would be a zero divisor below.
    if (line.minorExtent == 0) return first <= last;
    const WideInt n = line.steps;
    const WideInt twoE = 2 * static_cast<WideInt>(line.minorExtent);
    // Solves the rounding formula for m: offset jlo is first reached at ceil(n(2 jlo - 1) / 2e),
    // and the last usable step is the one before offset jhi + 1 is reached. With n = 5, e = 2 and
    // both limits 1 this gives steps 2 and 3, just those with offset 1.
    if (jlo > 0) first = std::max(first, ceilDiv(n * (2 * static_cast<WideInt>(jlo) - 1), twoE));
    if (jhi < line.minorExtent)
        last = std::min(last, ceilDiv(n * (2 * static_cast<WideInt>(jhi) + 1), twoE) - 1);
    return first <= last;
}

// Needs first <= last with every step between them inside the picture, since nothing is checked
// here. Offset and decision are computed exactly for the first step, so a clipped line takes the
// same pixels as the whole one.
template <class Plot>
void walkThinLine(Picture& picture, const ThinLine& line, std::int64_t first, std::int64_t last,
                  Plot plot) {
    const std::int64_t j = minorOffsetAt(line, first);
    const std::int64_t major = line.major0 + line.majorSign * first;
    const std::int64_t minor = line.minor0 + line.minorSign * j;
    const std::int64_t x = line.xMajor ? major : minor;
    const std::int64_t y = line.xMajor ? minor : major;
    Pixel* p = picture.row(static_cast<int>(y)) + x;
    // The minor axis advances at the step to m + 1 when 2e(m + 1) >= n(2j + 1).
    std::int64_t decision =
        static_cast<std::int64_t>(2 * static_cast<WideInt>(line.minorExtent) * (first + 1) -
                                  static_cast<WideInt>(line.steps) * (2 * j + 1));
    const std::int64_t twoN = 2 * line.steps;
    const std::int64_t twoE = 2 * line.minorExtent;
    for (std::int64_t m = first;; ++m) {
        plot(p);
        // Leaves before advancing, so the pointer is not moved past the last pixel.
        if (m == last) break;
        if (decision >= 0) {
            p += line.minorStride;
            decision -= twoN;
        }
        p += line.majorStride;
        decision += twoE;
    }
}

template <class Plot>
void drawThinLine(Picture& picture, PixelPoint from, PixelPoint to, bool withEndPixel, Plot plot) {
    const ThinLine line = describeLine(picture, from, to);
    std::int64_t first = 0;
    // Without the end pixel a zero-length line has last = -1 and draws nothing; with it, one pixel
    // is drawn.
    std::int64_t last = withEndPixel ? line.steps : line.steps - 1;
    if (last < first) return;
    // When both ends are inside, so is everything between them, and clipping can be skipped.
    if (!(picture.contains(from) && picture.contains(to)) && !clipSteps(line, first, last)) return;
    walkThinLine(picture, line, first, last, plot);
}

// An open interval of x on one row; empty when lo >= hi.
struct Span {
    double lo = 1.0;
    double hi = 0.0;
    bool isEmpty() const { return lo >= hi; }
    // Takes the hull of both spans, filling any gap between them. That is exact for the capsule,
    // because a row cuts a convex shape in a single interval.
    void unite(const Span& other) {
        if (other.isEmpty()) return;
        if (isEmpty()) {
            *this = other;
            return;
        }
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
    }
};

// A row that only touches the circle yields an empty span, as the distance must be strictly less
// than the radius. Radius 2.5 and a row 2 away give cx - 1.5 to cx + 1.5.
Span diskSpan(double cx, double dyFromCentre, double radius) {
    const double h2 = radius * radius - dyFromCentre * dyFromCentre;
    if (h2 <= 0) return {};
    const double half = std::sqrt(h2);
    return {cx - half, cx + half};
}

// x with lo < c * x + k < hi.
Span linearSpan(double c, double k, double lo, double hi) {
    constexpr double kHuge = 1e300;
    // Without an x term the condition holds for the whole row or for none of it; level and upright
    // segments come here.
    if (c == 0) return k > lo && k < hi ? Span{-kHuge, kHuge} : Span{};
    const double a = (lo - k) / c;
    const double b = (hi - k) / c;
    // Dividing by a negative c reverses the inequalities, so the bounds swap.
    return c > 0 ? Span{a, b} : Span{b, a};
}

Span intersect(const Span& a, const Span& b) {
    return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

// The capsule of a wide pen: the points closer than radius to the segment a-b.
struct Capsule {
    double ax, ay, bx, by, radius;

    // Unites the two round caps with the straight band between them. The band is solved with x
    // relative to a, so ax is added back afterwards. A zero-length segment has no direction, and
    // its caps alone make a disk.
    Span rowSpan(double y) const {
        Span span = diskSpan(ax, y - ay, radius);
        span.unite(diskSpan(bx, y - by, radius));
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        if (length2 > 0) {
            // Relative to a: along = (x'dx + y'dy) in [0, length2], |x'dy - y'dx| < r * length.
            const double yr = y - ay;
            const double reach = radius * std::sqrt(length2);
            const Span along = linearSpan(dx, yr * dy, -1e-9, length2 + 1e-9);
            const Span across = linearSpan(dy, -yr * dx, -reach, reach);
            Span band = intersect(along, across);
            band.lo += ax;
            band.hi += ax;
            span.unite(band);
        }
        return span;
    }
};

template <class Plot>
void drawWideLine(Picture& picture, PixelPoint from, PixelPoint to, int width, Plot plot) {
    // Width 2 along row 5 runs at y = 5.5 with radius 1 and covers rows 5 and 6; width 3 stays at
    // y = 5 and covers 4 to 6.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const Capsule capsule{static_cast<double>(from.x) + shift, static_cast<double>(from.y) + shift,
                          static_cast<double>(to.x) + shift, static_cast<double>(to.y) + shift,
                          width / 2.0};
    const double top = std::min(capsule.ay, capsule.by) - capsule.radius;
    const double bottom = std::max(capsule.ay, capsule.by) + capsule.radius;
    const int firstRow = std::max(0, clampToInt(std::floor(top)));
    const int lastRow = std::min(picture.height() - 1, clampToInt(std::ceil(bottom)));
    for (int y = firstRow; y <= lastRow; ++y) {
        const Span span = capsule.rowSpan(y);
        if (span.isEmpty()) continue;
        // The span is open, so a whole-number bound is itself left out: 2 to 5 gives pixels 3 and
        // 4.
        const int x0 = std::max(0, clampToInt(std::floor(span.lo) + 1));
        const int x1 = std::min(picture.width() - 1, clampToInt(std::ceil(span.hi) - 1));
        Pixel* row = picture.row(y);
        for (int x = x0; x <= x1; ++x)
            plot(row + x);
    }
}

// Right and bottom are exclusive, hence the extra 1. Width 4 from x = 10 to 20 gives 7 to 24. The
// box is not cut to the picture size, only limited to what an int holds.
PixelRect lineBounds(PixelPoint from, PixelPoint to, int width) {
    const std::int64_t reach = width / 2 + 1;
    auto bound = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -1, std::numeric_limits<int>::max()));
    };
    return {bound(std::min(from.x, to.x) - reach), bound(std::min(from.y, to.y) - reach),
            bound(std::max(from.x, to.x) + reach + 1), bound(std::max(from.y, to.y) + reach + 1)};
}

template <class Plot>
void drawWithPlot(Picture& picture, PixelPoint from, PixelPoint to, const Pen& pen, Plot plot) {
    if (pen.width < 2)
        drawThinLine(picture, from, to, pen.op == RasterOp::Copy, plot);
    else
        drawWideLine(picture, from, to, pen.width, plot);
}

} // namespace

Pen makePen(PenMode mode, int width, Pixel penColour, Pixel screenColour) {
    switch (mode) {
    case PenMode::Paint: return {width, penColour & kColourMask, RasterOp::Copy};
    case PenMode::Erase: return {width, screenColour & kColourMask, RasterOp::Copy};
    case PenMode::Reverse: return {width, penColour & kColourMask, RasterOp::Invert};
    }
    // Reached only by a value outside the three modes, which then paints.
    return {width, penColour & kColourMask, RasterOp::Copy};
}

void drawLine(Picture& picture, PixelPoint from, PixelPoint to, const Pen& pen) {
    // Must come before any extent is taken, as the arithmetic below relies on the limit.
    from = clampPoint(from);
    to = clampPoint(to);
    // The operation is chosen once per line, so the pixel loops carry no test for it.
    if (pen.op == RasterOp::Invert)
        drawWithPlot(picture, from, to, pen, InvertPixel{});
    else
        drawWithPlot(picture, from, to, pen, CopyPixel{pen.colour & kColourMask});
    picture.notifyChanged(lineBounds(from, to, pen.width));
}

} // namespace kestrel::graphics
