/*
 * Gathers the device units behind three calls: one registers their primitives, one closes them
 * down at the end and one halts them.
 */
#include "devices/device_primitives.h"

#include "devices/io_ports.h"
#include "devices/library_calls.h"
#include "devices/media.h"
#include "devices/media_loader.h"
#include "devices/midi.h"
#include "devices/network.h"
#include "devices/ready_made_boxes.h"
#include "devices/serial_port.h"
#include "devices/sound.h"
#include "devices/timers.h"
#include "devices/windowless.h"

namespace kestrel {

void registerDevicePrimitives() {
    devices::registerLibraryCallPrimitives();
    devices::registerNetworkPrimitives();
    devices::registerTimerPrimitives();
    devices::registerSoundPrimitives();
    devices::registerMediaPrimitives();
    devices::registerMidiPrimitives();
    devices::registerSerialPortPrimitives();
    devices::registerIoPortPrimitives();
    devices::registerWindowlessPrimitives();
    devices::registerReadyMadeBoxPrimitives();
}

// Goes further than haltDevices, which leaves sockets, media, MIDI and the serial port as they
// are; here the timer slots are freed as well.
void finishDevices() {
    devices::finishNetwork();
    devices::freeTimerSlots();
    devices::stopMedia();
    devices::closeMidi();
    devices::closeSerialPort();
}

void haltDevices() {
    devices::stopAllTimers();
}

} // namespace kestrel
