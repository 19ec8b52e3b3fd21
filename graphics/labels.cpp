/*
 * Stamps text into the picture at the turtle. drawLabel turns the heading into an escapement, has
 * renderText make a mask and writes one colour wherever the mask is set. Drawing and measuring
 * share the font held by labelFont, so a change to it affects both.
 */
#include "graphics/labels.h"

#include "graphics/turtle_world.h"

#include <algorithm>
#include <cmath>

namespace kestrel::graphics {

LabelFont& labelFont() {
    static LabelFont font;
    return font;
}

// Heading 90 gives 3600, a full turn and so level text; heading 0 gives 4500, a quarter turn more,
// so upward. Fractions of a tenth are dropped.
std::int32_t escapementFor(double heading) {
    return std::int32_t(std::trunc((360.0 - (heading - 90.0)) * 10.0));
}

void drawLabel(TurtleWorld& world, std::string_view utf8) {
    const auto at = world.turtlePixel();
    if (!at) return;
    // Comes after the early return so that it stays paired with the refreshTurtle(true) below.
    world.refreshTurtle(false);
    LabelFont& font = labelFont();
    font.escapement = escapementFor(world.current().heading);
    const auto mask = renderText(font, utf8);
    if (mask) {
        Surface& surface = world.surface();
        const PenState& pen = world.currentPen();
        const Pixel colour =
            pen.erase ? surface.screenColour().device : surface.deviceColour(pen.colour());
        Picture& picture = surface.picture();
        const std::int64_t left = at->x - mask->originX;
        const std::int64_t top = at->y - mask->originY;
        // Starts inside out so that the first written pixel sets all four sides.
        PixelRect changed{picture.width(), picture.height(), 0, 0};
        for (int y = 0; y < mask->height; ++y) {
            const std::int64_t py = top + y;
            if (py < 0 || py >= picture.height()) continue;
            const std::uint8_t* covered = mask->covered.data() + std::size_t(y) * mask->width;
            Pixel* row = picture.row(int(py));
            for (int x = 0; x < mask->width; ++x) {
                const std::int64_t px = left + x;
                if (!covered[x] || px < 0 || px >= picture.width()) continue;
                row[px] = colour;
                changed = {std::min(changed.left, int(px)), std::min(changed.top, int(py)),
                           std::max(changed.right, int(px) + 1),
                           std::max(changed.bottom, int(py) + 1)};
            }
        }
        if (!changed.isEmpty()) picture.notifyChanged(changed);
    }
    world.refreshTurtle(true);
}

TextExtent labelExtent(std::string_view utf8) {
    return measureText(labelFont(), utf8).value_or(TextExtent{});
}

} // namespace kestrel::graphics
