// The build's text table: every user-visible text is looked up by its English key.
//
// The pseudo-localised build answers "pseudo." + the key for every key; the Russian build
// answers its translation where it has one, else the key. Texts come back in the build's
// code page and live until exit, so callers may keep the pointer.
#pragma once

#include "core/codepage.h"

#include <string>
#include <string_view>

namespace kestrel {

void initTexts();
const std::string& localise(std::string_view english);
// The localised form only when the table gives one (nullptr otherwise): used for
// primitive and built-in word aliases, which exist only where a translation does.
const std::string* localisedAlias(std::string_view english);
int buildLocale();

} // namespace kestrel
