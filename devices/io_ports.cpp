/*
 * Reads and writes processor ports for Logo, falling back on the first joystick where the game
 * port cannot be reached. Each port primitive checks its inputs, asks mayReach for permission and
 * only then runs the port instruction; a read that is refused goes to substituteRead instead. The
 * axis primitive skips the ports and uses readJoystick directly. Nothing is cached: permission is
 * asked for, or the joystick opened, afresh on each use.
 */
#include "devices/io_ports.h"

#include "core/primitive_table.h"
#include "prims/readers.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/io.h>
#include <unistd.h>

#include <array>
#include <optional>

namespace kestrel::devices {

namespace {

constexpr std::int32_t kGamePort = 0x201;
constexpr std::int32_t kLastPort = 0xffff;
constexpr std::int32_t kLastIopermPort = 0x3ff;

// True when the process may reach the port (and the next `width` ports).
bool mayReach(std::int32_t port, int width) {
    // Tests the last port touched, as a word access takes two: port 0x3ff passes with width 1, but
    // with width 2 it would reach 0x400 and is refused.
    if (port + width - 1 > kLastIopermPort) return false;
    // Without this grant the port instruction itself would fault and end the process.
    return ioperm(unsigned(port), unsigned(width), 1) == 0;
}

// The first joystick's state, read fresh: the device reports every axis and button
// once on opening.
struct Joystick {
    bool present = false;
    std::array<int, 8> axes{};
    unsigned buttons = 0; // bit n: button n+1 is down
};

Joystick readJoystick() {
    Joystick stick;
    // Non-blocking, so that the read loop ends once the queued initial events are used up instead
    // of waiting for the user to move something.
    const int fd = ::open("/dev/input/js0", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return stick;
    stick.present = true;
    js_event event;
    while (::read(fd, &event, sizeof event) == ssize_t(sizeof event)) {
        // The initial reports carry the JS_EVENT_INIT flag on top of their type; with it left in,
        // neither comparison below would match.
        const unsigned type = event.type & ~unsigned(JS_EVENT_INIT);
        if (type == JS_EVENT_AXIS && event.number < stick.axes.size())
            stick.axes[event.number] = event.value;
        if (type == JS_EVENT_BUTTON && event.number < 32) {
            if (event.value)
                stick.buttons |= 1u << event.number;
            else
                stick.buttons &= ~(1u << event.number);
        }
    }
    ::close(fd);
    return stick;
}

// The game port byte: bits 4 to 7 set while buttons 1 to 4 are up; 0 without a joystick.
std::int32_t gamePortButtons() {
    const Joystick stick = readJoystick();
    if (!stick.present) return 0;
    std::int32_t value = 0;
    // All four buttons up gives 0xf0 (240); with only button 1 down, bit 4 stays clear and the
    // result is 0xe0 (224).
    for (int button = 0; button < 4; ++button)
        if (!(stick.buttons & (1u << button))) value |= 0x10 << button;
    return value;
}

std::int32_t substituteRead(std::int32_t port) {
    return port == kGamePort ? gamePortButtons() : 0;
}

NodeRef primInportb(NodeRef inputs) {
    const std::optional<std::int32_t> port = readIntegerInRange(inputAt(inputs, 0), 0, kLastPort);
    if (!port) return gUnbound;
    if (!mayReach(*port, 1)) return makeInteger(substituteRead(*port));
    return makeInteger(std::int32_t(inb((unsigned short)*port)));
}

NodeRef primInport(NodeRef inputs) {
    const std::optional<std::int32_t> port = readIntegerInRange(inputAt(inputs, 0), 0, kLastPort);
    if (!port) return gUnbound;
    if (!mayReach(*port, 2)) return makeInteger(substituteRead(*port));
    // The word is taken as signed, so 0xffff reads as -1, unlike the byte read, which gives 0 to
    // 255.
    return makeInteger(std::int32_t(std::int16_t(inw((unsigned short)*port))));
}

NodeRef primOutportb(NodeRef inputs) {
    const std::optional<std::int32_t> port = readIntegerInRange(inputAt(inputs, 0), 0, kLastPort);
    if (!port) return gUnbound;
    const std::optional<std::int32_t> value = readNonNegativeInteger(inputAt(inputs, 1));
    if (!value) return gUnbound;
    // Only the low byte goes out: 300 is written as 44.
    if (mayReach(*port, 1)) outb((unsigned char)(*value & 0xff), (unsigned short)*port);
    return gUnbound;
}

NodeRef primOutport(NodeRef inputs) {
    const std::optional<std::int32_t> port = readIntegerInRange(inputAt(inputs, 0), 0, kLastPort);
    if (!port) return gUnbound;
    const std::optional<std::int32_t> value = readNonNegativeInteger(inputAt(inputs, 1));
    if (!value) return gUnbound;
    if (mayReach(*port, 2)) outw((unsigned short)(*value & 0xffff), (unsigned short)*port);
    return gUnbound;
}

NodeRef primIngameport(NodeRef inputs) {
    const std::optional<std::int32_t> axis = readNonNegativeInteger(inputAt(inputs, 0));
    if (!axis) return gUnbound;
    if (rest(inputs) && !readNonNegativeInteger(inputAt(inputs, 1))) return gUnbound;
    int index = -1;
    switch (*axis) {
    case 1: index = 0; break; // x
    case 2: index = 1; break; // y
    case 4: index = 3; break; // rudder
    case 8: index = 2; break; // z
    default: return makeInteger(-1);
    }
    const Joystick stick = readJoystick();
    if (!stick.present) return makeInteger(-1);
    // The device's range is -32767 .. 32767.
    const std::int32_t position = stick.axes[std::size_t(index)];
    // Moves the range to start at 0 before scaling: -32767 gives 0, 0 gives 500 and 32767 gives
    // 1000. Dividing first would lose the fraction.
    return makeInteger((position + 32767) * 1000 / (2 * 32767));
}

} // namespace

void registerIoPortPrimitives() {
    bindPrimitive("inportb", primInportb);
    bindPrimitive("inport", primInport);
    bindPrimitive("outportb", primOutportb);
    bindPrimitive("outport", primOutport);
    bindPrimitive("ingameport", primIngameport);
}

} // namespace kestrel::devices
