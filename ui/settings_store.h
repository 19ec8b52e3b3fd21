// The per-user settings of the desktop program, one INI file in the user's
// configuration directory (the console mode reads and writes none of these).
#pragma once

#include <QRect>
#include <QSettings>

namespace kestrel {

QSettings& programSettings();
// A window placement stored under the name; the default when none is stored.
QRect storedPlacement(const QString& name, const QRect& fallback);
void storePlacement(const QString& name, const QRect& placement);

} // namespace kestrel
