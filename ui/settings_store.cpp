/*
 * Keeps window rectangles under "Placement/" keys in one program-wide QSettings object, built at
 * its first use.
 */
#include "ui/settings_store.h"

namespace kestrel {

QSettings& programSettings() {
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Kestrel", "Kestrel");
    return settings;
}

QRect storedPlacement(const QString& name, const QRect& fallback) {
    const QVariant stored = programSettings().value("Placement/" + name);
    const QRect placement = stored.toRect();
    // A stored value that is no rectangle, or an empty one, also gives the fallback.
    return stored.isValid() && placement.isValid() ? placement : fallback;
}

void storePlacement(const QString& name, const QRect& placement) {
    programSettings().setValue("Placement/" + name, placement);
}

} // namespace kestrel
