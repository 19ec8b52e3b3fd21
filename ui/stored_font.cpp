#include "ui/stored_font.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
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
    if (stored.height != 0) font.setPixelSize(std::max(1, std::abs(stored.height)));
    if (stored.weight > 0) font.setWeight(QFont::Weight(std::clamp(stored.weight, 1, 1000)));
    font.setItalic(stored.italic != 0);
    font.setUnderline(stored.underline != 0);
    font.setStrikeOut(stored.strikeOut != 0);
    if (wantsFixedPitch(stored.pitchAndFamily) ||
        stored.faceName.startsWith("Courier", Qt::CaseInsensitive)) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

LogicalFont logicalFont(const QFont& chosen) {
    LogicalFont font;
    font.faceName = chosen.family().left(29);
    int pixels = chosen.pixelSize();
    if (pixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        pixels = int(std::lround(chosen.pointSizeF() * dpi / 72.0));
    }
    font.height = -std::max(1, pixels);
    font.weight = std::int32_t(chosen.weight());
    font.italic = chosen.italic() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    font.strikeOut = chosen.strikeOut() ? 1 : 0;
    font.outPrecision = 3;  // stroke precision
    font.clipPrecision = 2; // stroke clipping
    font.quality = 1;       // draft
    // Fixed pitch of the modern family, or variable pitch of the swiss one.
    font.pitchAndFamily = QFontInfo(chosen).fixedPitch() ? 0x31 : 0x22;
    return font;
}

QFont storedFont(const QString& name) {
    return qtFont(UserSettings::forUser().readFont(name));
}

} // namespace kestrel
