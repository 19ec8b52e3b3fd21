#include "devices/device_primitives.h"

#include "devices/library_calls.h"

namespace kestrel {

void registerDevicePrimitives() {
    devices::registerLibraryCallPrimitives();
}

void finishDevices() {}

} // namespace kestrel
