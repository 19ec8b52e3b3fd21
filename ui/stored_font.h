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

} // namespace kestrel
