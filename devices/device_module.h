// Finds the device module (device_backend.h) beside the program, or where the build put
// it, and loads it the first time a device needs the event loop.
//
// Every object the program makes in the module is made with a DeviceTarget; the module's
// notifications reach that target's onDeviceEvent. A target outlives its module object,
// or the object is released (which ends its notifications) before the target goes.
#pragma once

#include "core/node.h"
#include "devices/device_backend.h"

namespace kestrel::devices {

class DeviceTarget {
  public:
    virtual void onDeviceEvent(int event, long long value) = 0;

  protected:
    ~DeviceTarget() = default;
};

// What the module is given as the target: always the DeviceTarget itself, never a
// pointer to a class derived from it, which may lie elsewhere.
inline void* targetOf(DeviceTarget& target) {
    return &target;
}

// The loaded module (ensureEventLoop starts its loop); null when the module is missing,
// does not load or is of another version. Tried once.
const KestrelDeviceBackend* deviceBackend();
// Tells the user the module is missing and stops the program; returns Unbound.
NodeRef deviceModuleMissing();

} // namespace kestrel::devices
