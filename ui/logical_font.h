// A stored font (user_settings.h) as the toolkit's font and back.
//
// The height is in pixels: negative, the height of the characters without the internal
// leading (the font's pixel size); positive, the whole cell, of which the characters
// take about four fifths. Weights are the same scale (400 normal, 700 bold). The pitch
// and family field's low bits ask for a fixed pitch (1) and its high bits for the modern
// (typewriter) family (48). Fields the toolkit has no use for (character set, the
// precisions, quality) keep their stored values through a change of font.
#pragma once

#include "ui/user_settings.h"

#include <QFont>

namespace kestrel {

QFont fontFromLogical(const LogicalFont& logical);
// The font as stored; the fields the toolkit does not know are taken from base.
LogicalFont logicalFromFont(const QFont& font, const LogicalFont& base);

} // namespace kestrel
