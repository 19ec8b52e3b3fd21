#include "devices/serial_port.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/event_loop.h"
#include "devices/serial_mode.h"
#include "prims/readers.h"

#include <QSerialPort>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kestrel::devices {

namespace {

constexpr qint64 kQueueBytes = 4096;
constexpr int kMostBytesPerCall = 256;
constexpr int kWriteWaitMilliseconds = 2000;

std::unique_ptr<QSerialPort> gPort;

NodeRef portError(const std::string& text) {
    return reportErrorAndStop(localise("Error"), text);
}

NodeRef notOpen() {
    return portError(localise("Port is not open"));
}

// ---- the line settings the device has -------------------------------------------------

int baudOfSpeed(speed_t speed) {
    static const std::pair<speed_t, int> kSpeeds[] = {
        {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
        {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},
        {B1200, 1200},     {B1800, 1800},     {B2400, 2400},     {B4800, 4800},
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
        {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto& [code, baud] : kSpeeds)
        if (code == speed) return baud;
    return 9600;
}

// Where the port object finds the device: a path as it is, a bare name under /dev.
QString systemLocation(const QString& name) {
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

// Gives the port object the device's present settings, which it applies when it opens.
void keepDeviceSettings(QSerialPort& port, const QString& location) {
    const int fd = ::open(location.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        port.setBaudRate(baudOfSpeed(cfgetospeed(&t)));
        switch (t.c_cflag & CSIZE) {
        case CS5: port.setDataBits(QSerialPort::Data5); break;
        case CS6: port.setDataBits(QSerialPort::Data6); break;
        case CS7: port.setDataBits(QSerialPort::Data7); break;
        default: port.setDataBits(QSerialPort::Data8); break;
        }
        if (!(t.c_cflag & PARENB))
            port.setParity(QSerialPort::NoParity);
        else if (t.c_cflag & CMSPAR)
            port.setParity((t.c_cflag & PARODD) ? QSerialPort::MarkParity
                                                : QSerialPort::SpaceParity);
        else
            port.setParity((t.c_cflag & PARODD) ? QSerialPort::OddParity : QSerialPort::EvenParity);
        port.setStopBits((t.c_cflag & CSTOPB) ? QSerialPort::TwoStop : QSerialPort::OneStop);
        port.setFlowControl((t.c_cflag & CRTSCTS) ? QSerialPort::HardwareControl
                                                  : QSerialPort::NoFlowControl);
    }
    ::close(fd);
}

// ---- the primitives -------------------------------------------------------------------

NodeRef primPortopen(NodeRef inputs) {
    if (gPort) return portError(localise("Port is already open"));
    const std::string name = formatToText(inputAt(inputs, 0));
    ensureEventLoop();
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(toUtf8(name)));
    keepDeviceSettings(*port, systemLocation(port->portName()));
    port->setReadBufferSize(kQueueBytes);
    if (!port->open(QIODevice::ReadWrite)) return portError(localise("Could not open port"));
    port->clear(QSerialPort::AllDirections);
    gPort = std::move(port);
    return gUnbound;
}

NodeRef primPortclose(NodeRef) {
    if (!gPort) return portError(localise("Could not close port"));
    closeSerialPort();
    return gUnbound;
}

// Sends what waits in the port's buffer; false when it could not all go out.
bool sendPending() {
    while (gPort->bytesToWrite() > 0)
        if (!gPort->waitForBytesWritten(kWriteWaitMilliseconds)) return false;
    return true;
}

NodeRef primPortflush(NodeRef) {
    if (!gPort) return notOpen();
    if (!sendPending()) return portError(localise("Could not flush port"));
    return gUnbound;
}

QSerialPort::Parity qtParity(Parity parity) {
    switch (parity) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(StopBits stop) {
    switch (stop) {
    case StopBits::One: return QSerialPort::OneStop;
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

NodeRef primPortmode(NodeRef inputs) {
    if (!gPort) return notOpen();
    const std::optional<LineSettings> settings = parseModeText(formatToText(inputAt(inputs, 0)));
    if (!settings) return portError(localise("Could not build dcb on port"));
    bool fine = true;
    if (settings->baud) fine = gPort->setBaudRate(*settings->baud) && fine;
    if (settings->dataBits)
        fine = gPort->setDataBits(QSerialPort::DataBits(*settings->dataBits)) && fine;
    if (settings->parity) fine = gPort->setParity(qtParity(*settings->parity)) && fine;
    if (settings->stopBits) fine = gPort->setStopBits(qtStopBits(*settings->stopBits)) && fine;
    if (!fine) {
        gPort->clearError();
        return portError(localise("Could not set port"));
    }
    return gUnbound;
}

// Writes the bytes; the number written, or -1.
qint64 writeBytes(const char* bytes, qint64 count) {
    const qint64 written = gPort->write(bytes, count);
    if (written != count || !sendPending()) {
        gPort->clearError();
        return -1;
    }
    return written;
}

// Reads what has arrived, at most `most` bytes, without waiting.
qint64 readArrived(char* bytes, qint64 most) {
    if (gPort->bytesAvailable() < most) gPort->waitForReadyRead(0);
    const qint64 got = gPort->read(bytes, most);
    if (got < 0) {
        gPort->clearError();
        return 0;
    }
    return got;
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
    gPort->clearError();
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
    gPort->clearError();
    const qint64 got = readArrived(bytes, n);
    NodeRef* elements = arrayElements(array);
    for (qint64 i = 0; i < got; ++i) {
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
    gPort->close();
    gPort.reset();
}

} // namespace kestrel::devices
