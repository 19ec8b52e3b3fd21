#include "graphics/active_area.h"

#include "graphics/turtle_world.h"

#include <algorithm>
#include <optional>

namespace kestrel::graphics {

namespace {

std::optional<ActiveArea>& stored() {
    static std::optional<ActiveArea> area;
    return area;
}

ActiveArea wholeSurface() {
    const Surface& surface = turtleWorld().surface();
    const int w = surface.width();
    const int h = surface.height();
    return {-w / 2, -h / 2, w / 2, h / 2, std::max(1, std::max(w, h) / 8)};
}

} // namespace

const ActiveArea& activeArea() {
    if (!stored()) stored() = wholeSurface();
    return *stored();
}

bool setActiveArea(std::int32_t xLow, std::int32_t yLow, std::int32_t xHigh, std::int32_t yHigh) {
    if (!(xLow < xHigh && yLow < yHigh)) return false;
    const std::int32_t steps = activeArea().stepsPerInch;
    stored() = ActiveArea{xLow, yLow, xHigh, yHigh, steps};
    return true;
}

bool setStepsPerInch(std::int32_t steps) {
    if (steps < 1) return false;
    ActiveArea area = activeArea();
    area.stepsPerInch = steps;
    stored() = area;
    return true;
}

void resetActiveArea() {
    stored().reset();
}

PixelRect activePixels(const Surface& surface) {
    const ActiveArea& a = activeArea();
    const auto clampInt = [](std::int64_t v) {
        return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {clampInt(std::int64_t{a.xLow} + surface.centreX()),
            clampInt(std::int64_t{surface.centreY()} - a.yHigh),
            clampInt(std::int64_t{a.xHigh} + surface.centreX()),
            clampInt(std::int64_t{surface.centreY()} - a.yLow)};
}

} // namespace kestrel::graphics
