/*
 * Converts between stored font records and QFont, in a way that keeps the pixel size over a round
 * trip.
 */
#include "ui/logical_font.h"

#include <QFontInfo>

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {

constexpr std::int32_t kFixedPitch = 1;
constexpr std::int32_t kFamilyMask = 0xF0;
constexpr std::int32_t kModernFamily = 48;

} // namespace

QFont fontFromLogical(const LogicalFont& logical) {
    QFont font(logical.faceName);
    const int height = std::abs(logical.height);
    // -16 gives 16 pixels and so does 20 (20 * 4 / 5). A height of 1 would round down to 0, hence
    // the minimum; 0 itself keeps the toolkit's default size.
    if (height > 0) font.setPixelSize(logical.height < 0 ? height : std::max(1, height * 4 / 5));
    if (logical.weight > 0) font.setWeight(QFont::Weight(std::clamp(logical.weight, 1, 1000)));
    font.setItalic(logical.italic != 0);
    if ((logical.pitchAndFamily & kFixedPitch) != 0) font.setFixedPitch(true);
    if ((logical.pitchAndFamily & kFamilyMask) == kModernFamily)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}

LogicalFont logicalFromFont(const QFont& font, const LogicalFont& base) {
    LogicalFont logical = base;
    logical.faceName = font.family();
    // pixelSize() is -1 for a font set in points; 12 points then become 16 pixels at 96 dots per
    // inch.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96 / 72);
    logical.height = -std::max(1, pixels);
    logical.weight = font.weight();
    logical.italic = font.italic() ? 1 : 0;
    logical.width = logical.escapement = logical.orientation = 0;
    logical.underline = logical.strikeOut = 0;
    // Only the pitch and family bits are rebuilt. QFontInfo describes the font really used, so a
    // fixed face gets its bit even if nobody asked for it.
    logical.pitchAndFamily = (base.pitchAndFamily & ~(kFixedPitch | kFamilyMask)) |
                             (QFontInfo(font).fixedPitch() ? kFixedPitch : 0) |
                             (font.styleHint() == QFont::TypeWriter ? kModernFamily : 0);
    return logical;
}

} // namespace kestrel
