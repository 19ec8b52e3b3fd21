/*
 * Both functions hand the text to the host's message box first; the stopping one raises its error
 * only after that returns.
 */
#include "devices/device_errors.h"

#include "core/errors.h"
#include "core/host.h"

namespace kestrel::devices {

NodeRef reportErrorAndStop(std::string_view caption, std::string_view text) {
    host().showMessageBox(caption, text);
    raiseError(ErrorKind::Stopping, kNil);
    return gUnbound;
}

void reportError(std::string_view caption, std::string_view text) {
    host().showMessageBox(caption, text);
}

} // namespace kestrel::devices
