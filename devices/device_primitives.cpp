#include "devices/device_primitives.h"

#include "devices/library_calls.h"
#include "devices/media.h"
#include "devices/midi.h"
#include "devices/network.h"
#include "devices/sound.h"
#include "devices/timers.h"

namespace kestrel {

void registerDevicePrimitives() {
    devices::registerLibraryCallPrimitives();
    devices::registerNetworkPrimitives();
    devices::registerTimerPrimitives();
    devices::registerSoundPrimitives();
    devices::registerMediaPrimitives();
    devices::registerMidiPrimitives();
}

void finishDevices() {
    devices::finishNetwork();
    devices::freeTimerSlots();
    devices::stopSounds();
    devices::closeMedia();
    devices::closeMidi();
}

} // namespace kestrel
