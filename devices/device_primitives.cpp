#include "devices/device_primitives.h"

#include "devices/library_calls.h"
#include "devices/network.h"

namespace kestrel {

void registerDevicePrimitives() {
    devices::registerLibraryCallPrimitives();
    devices::registerNetworkPrimitives();
}

void finishDevices() {
    devices::finishNetwork();
}

} // namespace kestrel
