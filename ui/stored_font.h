// The fonts kept in the settings store ("CommanderFont", "EditFont"), as the windows use
// them. A stored height below zero is the characters' height in pixels, above zero the
// cell's; weights run 1 to 1000 as stored and are clamped to what Qt accepts.
#pragma once

#include "ui/user_settings.h"

#include <QFont>

namespace kestrel {

QFont qtFont(const LogicalFont& stored);
// The named font of the current user's store.
QFont storedFont(const QString& name);
// A chosen font as stored: the height as the characters' pixels (below zero), weight,
// italic and the fixed pitch of the modern family; the fields Qt has no use for
// (character set, the precisions, quality) are kept from base.
LogicalFont storedFields(const QFont& font, const LogicalFont& base);

} // namespace kestrel
