// How device failures reach the user: a device error shows a message box and then stops
// the running program with "Stopping..." (error kind 16); a report, used in event
// handlers where no program is running, is the message box alone.
#pragma once

#include "core/node.h"

#include <string_view>

namespace kestrel::devices {

// Shows the box and stops the running program; returns Unbound for the primitive to
// hand back. Caption and text are already localised.
NodeRef reportErrorAndStop(std::string_view caption, std::string_view text);
void reportError(std::string_view caption, std::string_view text);

} // namespace kestrel::devices
