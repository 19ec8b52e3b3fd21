/*
 * Converts between the stored font fields and QFont in both directions. qtFont() serves reading,
 * with storedFont() looking the fields up by name first, and storedFields() serves writing.
 */
#include "ui/stored_font.h"

#include <QFontInfo>

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {

// The low bits of the pitch-and-family field: 1 is a fixed pitch; the family in the high
// nibble: 0x30 the modern (fixed-width) faces.
bool wantsFixedPitch(std::int32_t pitchAndFamily) {
    return (pitchAndFamily & 3) == 1 || (pitchAndFamily & 0xF0) == 0x30;
}

} // namespace

QFont qtFont(const LogicalFont& stored) {
    QFont font(stored.faceName);
    // The sign is dropped, so -16 and 16 both give 16 pixels; zero keeps Qt's default size.
    if (stored.height != 0) font.setPixelSize(std::max(1, std::abs(stored.height)));
    if (stored.weight > 0) font.setWeight(QFont::Weight(std::clamp(stored.weight, 1, 1000)));
    font.setItalic(stored.italic != 0);
    font.setUnderline(stored.underline != 0);
    font.setStrikeOut(stored.strikeOut != 0);
    // The name test catches a Courier face whose pitch field does not say fixed.
    if (wantsFixedPitch(stored.pitchAndFamily) ||
        stored.faceName.startsWith("Courier", Qt::CaseInsensitive)) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

QFont storedFont(const QString& name) {
    return qtFont(UserSettings::forUser().readFont(name));
}

LogicalFont storedFields(const QFont& font, const LogicalFont& base) {
    LogicalFont stored = base;
    stored.faceName = font.family();
    // A font sized in points reports no pixel size, so points are converted at 96 to the inch and
    // cut to a whole number: 12 points give 16 pixels, 10 give 13.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96 / 72);
    stored.height = -std::max(1, pixels);
    stored.weight = font.weight();
    stored.italic = font.italic() ? 1 : 0;
    stored.underline = font.underline() ? 1 : 0;
    stored.strikeOut = font.strikeOut() ? 1 : 0;
    stored.width = stored.escapement = stored.orientation = 0;
    constexpr std::int32_t kFixedModern = 0x31;
    // QFontInfo describes the font actually matched, not the one requested. The value 0x31 passes
    // both tests of wantsFixedPitch(), so a fixed pitch survives being stored and read back.
    stored.pitchAndFamily = QFontInfo(font).fixedPitch() ? kFixedModern : 0;
    return stored;
}

} // namespace kestrel
