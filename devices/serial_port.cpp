#include "devices/serial_port.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/device_module.h"
#include "devices/event_loop.h"
#include "devices/serial_mode.h"
#include "prims/readers.h"

#include <algorithm>
#include <optional>

namespace kestrel::devices {

namespace {

constexpr int kMostBytesPerCall = 256;

// The open port, an object of the device module.
const KestrelDeviceBackend* gSerial = nullptr;
void* gPort = nullptr;

NodeRef portError(const std::string& text) {
    return reportErrorAndStop(localise("Error"), text);
}

NodeRef notOpen() {
    return portError(localise("Port is not open"));
}

// ---- the primitives -------------------------------------------------------------------

NodeRef primPortopen(NodeRef inputs) {
    if (gPort) return portError(localise("Port is already open"));
    const std::string name = formatToText(inputAt(inputs, 0));
    if (!ensureEventLoop()) return deviceModuleMissing();
    gSerial = deviceBackend();
    gPort = gSerial->openPort(toUtf8(name).c_str());
    if (!gPort) return portError(localise("Could not open port"));
    return gUnbound;
}

NodeRef primPortclose(NodeRef) {
    if (!gPort) return portError(localise("Could not close port"));
    closeSerialPort();
    return gUnbound;
}

NodeRef primPortflush(NodeRef) {
    if (!gPort) return notOpen();
    if (!gSerial->flushPort(gPort)) return portError(localise("Could not flush port"));
    return gUnbound;
}

// The module's numbers for parity and stop bits.
int parityCode(Parity parity) {
    switch (parity) {
    case Parity::None: return 0;
    case Parity::Even: return 1;
    case Parity::Odd: return 2;
    case Parity::Mark: return 3;
    case Parity::Space: return 4;
    }
    return 0;
}

int stopBitsCode(StopBits stop) {
    switch (stop) {
    case StopBits::One: return 1;
    case StopBits::OneAndHalf: return 3;
    case StopBits::Two: return 2;
    }
    return 1;
}

NodeRef primPortmode(NodeRef inputs) {
    if (!gPort) return notOpen();
    const std::optional<LineSettings> settings = parseModeText(formatToText(inputAt(inputs, 0)));
    if (!settings) return portError(localise("Could not build dcb on port"));
    const int baud = settings->baud.value_or(-1);
    const int dataBits = settings->dataBits.value_or(-1);
    const int parity = settings->parity ? parityCode(*settings->parity) : -1;
    const int stopBits = settings->stopBits ? stopBitsCode(*settings->stopBits) : -1;
    if (!gSerial->setPortMode(gPort, baud, dataBits, parity, stopBits))
        return portError(localise("Could not set port"));
    return gUnbound;
}

// Writes the bytes; the number written, or -1.
long long writeBytes(const char* bytes, long long count) {
    return gSerial->writePort(gPort, bytes, count);
}

// Reads what has arrived, at most `most` bytes, without waiting.
long long readArrived(char* bytes, long long most) {
    return gSerial->readPort(gPort, bytes, most);
}

NodeRef primPortwritechar(NodeRef inputs) {
    const std::optional<std::int32_t> value = readNonNegativeInteger(inputAt(inputs, 0));
    if (!value) return gUnbound;
    if (!gPort) return notOpen();
    const char byte = char(*value & 0xff);
    return makeInteger(std::int32_t(writeBytes(&byte, 1)));
}

NodeRef primPortreadchar(NodeRef) {
    if (!gPort) return notOpen();
    char byte = 0;
    if (readArrived(&byte, 1) != 1) return makeInteger(-1);
    return makeInteger(std::int32_t(static_cast<signed char>(byte)));
}

// The low byte of an element; an element that is not an integer sends 0.
char byteOf(NodeRef element) {
    NodeRef number = toNumber(element);
    std::int32_t value = 0;
    if (nodeType(number) == Integer)
        value = integerValue(number);
    else if (nodeType(number) == Float)
        value = std::int32_t(std::int64_t(floatValue(number)));
    freeIfUnreferenced(number);
    return char(value & 0xff);
}

NodeRef primPortwritearray(NodeRef inputs) {
    const std::optional<std::int32_t> count = readNonNegativeInteger(inputAt(inputs, 0));
    if (!count) return gUnbound;
    NodeRef array = readNonEmptyOrArray(inputAt(inputs, 1));
    if (array == gUnbound) return gUnbound;
    if (!isArray(array)) {
        freeIfUnreferenced(array);
        return portError(localise("First input must be an array"));
    }
    if (!gPort) return notOpen();
    const std::int32_t n = std::min({*count, arraySize(array), kMostBytesPerCall});
    char bytes[kMostBytesPerCall];
    const NodeRef* elements = arrayElements(array);
    for (std::int32_t i = 0; i < n; ++i)
        bytes[i] = byteOf(elements[i]);
    return makeInteger(writeBytes(bytes, n) == n ? 1 : 0);
}

NodeRef primPortreadarray(NodeRef inputs) {
    const std::optional<std::int32_t> count = readNonNegativeInteger(inputAt(inputs, 0));
    if (!count) return gUnbound;
    NodeRef array = inputAt(inputs, 1);
    if (!isArray(array)) return makeInteger(0);
    if (!gPort) {
        notOpen();
        return makeInteger(0);
    }
    const std::int32_t n = std::min({*count, arraySize(array), kMostBytesPerCall});
    char bytes[kMostBytesPerCall];
    const long long got = readArrived(bytes, n);
    NodeRef* elements = arrayElements(array);
    for (long long i = 0; i < got; ++i) {
        NodeRef value = makeInteger(std::int32_t(static_cast<signed char>(bytes[i])));
        addRef(value);
        dropRef(elements[i]);
        elements[i] = value;
    }
    return makeInteger(std::int32_t(got));
}

} // namespace

void registerSerialPortPrimitives() {
    bindPrimitive("portopen", primPortopen);
    bindPrimitive("portclose", primPortclose);
    bindPrimitive("portflush", primPortflush);
    bindPrimitive("portmode", primPortmode);
    bindPrimitive("portwritechar", primPortwritechar);
    bindPrimitive("portreadchar", primPortreadchar);
    bindPrimitive("portwritearray", primPortwritearray);
    bindPrimitive("portreadarray", primPortreadarray);
}

void closeSerialPort() {
    if (!gPort) return;
    gSerial->closePort(gPort);
    gPort = nullptr;
}

} // namespace kestrel::devices
