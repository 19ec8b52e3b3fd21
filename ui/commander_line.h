// How a dialog of the menus runs the Logo instruction it built: as a line typed in the
// commander (echoed in the history, run at top level). The text is in the build's code
// page. The frame hands the commander's executeLine to the dialogs it opens.
#pragma once

#include <functional>
#include <string>

namespace kestrel {

using CommanderLineRunner = std::function<void(const std::string& line)>;

// The localised name of a primitive in upper case, as the dialogs write it: the build's
// second name where it has one, else the English name.
std::string upperCasePrimitiveName(const char* englishName);

} // namespace kestrel
