// The device module (device_backend.h) over QtCore, QtNetwork and QtSerialPort.
#include "devices/device_backend.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostAddress>
#include <QHostInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set by kestrelDeviceBackend before the caller gets the function table. Only the pointer is kept,
// so the host structure must outlive every notification.
const KestrelDeviceHost* gHost = nullptr;

void notify(void* target, int event, long long value = 0) {
    gHost->notify(target, event, value);
}

// Error codes cross the interface as a plain cast of Qt's value, so the two enumerations must
// agree number for number; these three are checked at compile time.
static_assert(int(KestrelHostNotFound) == int(QAbstractSocket::HostNotFoundError));
static_assert(int(KestrelAddressInUse) == int(QAbstractSocket::AddressInUseError));
static_assert(int(KestrelTemporaryError) == int(QAbstractSocket::TemporaryError));

// ---- the loop ---------------------------------------------------------------------------

const QEvent::Type kPostedEvent = QEvent::Type(QEvent::registerEventType());

// Carries a target through Qt's event queue, which owns the event once it is posted and deletes it
// after delivery.
class PostedEvent final : public QEvent {
  public:
    explicit PostedEvent(void* target) : QEvent(kPostedEvent), target(target) {}
    void* target;
};

// Receives the posted calls and hands each to its target.
class PostTarget final : public QObject {
  protected:
    bool event(QEvent* e) override {
        // The type test must come before the cast below: Qt sends this object events of its own,
        // which are not PostedEvent objects.
        if (e->type() != kPostedEvent) return QObject::event(e);
        notify(static_cast<PostedEvent*>(e)->target, KestrelPosted);
        return true;
    }
};

// Made by startLoop and needed by post, so startLoop has to be called first.
PostTarget* gPostTarget = nullptr;

// The program's arguments as the application object wants them; they must outlive it.
int gArgc = 1;
char gProgramName[] = "kestrel";
char* gArgv[] = {gProgramName, nullptr};

// Calling this again changes nothing. The receiver belongs to the thread that creates it, and it
// is that thread's loop that delivers the posted calls.
void startLoop() {
    if (!QCoreApplication::instance()) new QCoreApplication(gArgc, gArgv);
    if (!gPostTarget) gPostTarget = new PostTarget;
}

void processEvents() {
    QCoreApplication::processEvents();
}

// Only queues the event: the target is notified later, from the loop, and not inside this call.
void post(void* target) {
    QCoreApplication::postEvent(gPostTarget, new PostedEvent(target));
}

int runLoop() {
    return QCoreApplication::exec();
}

// Qt ignores an exit while no loop is running, so a status given before runLoop is lost.
void quitLoop(int status) {
    QCoreApplication::exit(status);
}

void* watchReadable(int fd, void* target) {
    auto* watch = new QSocketNotifier(fd, QSocketNotifier::Read);
    // A new notifier starts enabled; switching it off keeps the target quiet until setWatching
    // asks for reports.
    watch->setEnabled(false);
    QObject::connect(watch, &QSocketNotifier::activated,
                     [target, fd] { notify(target, KestrelReadable, fd); });
    return watch;
}

void setWatching(void* watch, int on) {
    static_cast<QSocketNotifier*>(watch)->setEnabled(on != 0);
}

// The notifier does not own its descriptor, which stays open for the caller to close.
void freeWatch(void* watch) {
    delete static_cast<QSocketNotifier*>(watch);
}

// ---- timers -----------------------------------------------------------------------------

void* newTimer(void* target) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [target] { notify(target, KestrelTimeout); });
    return timer;
}

// The timer repeats until stopTimer. Starting one that is already running begins its interval
// afresh.
void startTimer(void* timer, int milliseconds) {
    static_cast<QTimer*>(timer)->start(milliseconds);
}

void stopTimer(void* timer) {
    static_cast<QTimer*>(timer)->stop();
}

int timerActive(void* timer) {
    return static_cast<QTimer*>(timer)->isActive() ? 1 : 0;
}

void freeTimer(void* timer) {
    delete static_cast<QTimer*>(timer);
}

// ---- TCP --------------------------------------------------------------------------------

// What a socket may read ahead of the program; the rest waits in the system's buffers.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;

// Released sockets that have not yet disconnected: raised in release, lowered by the handler it
// installs.
int gLingering = 0;

QTcpSocket* socketOf(void* socket) {
    return static_cast<QTcpSocket*>(socket);
}

// Turns the socket's signals into notifications. The target is captured as a bare pointer, so it
// must stay valid until release or abort cuts these connections.
void watchSocket(QTcpSocket* socket, void* target) {
    socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(socket, &QAbstractSocket::hostFound,
                     [target] { notify(target, KestrelHostFound); });
    QObject::connect(socket, &QAbstractSocket::connected,
                     [target] { notify(target, KestrelConnected); });
    QObject::connect(socket, &QIODevice::readyRead, [target] { notify(target, KestrelReadyRead); });
    QObject::connect(socket, &QIODevice::bytesWritten,
                     [target](qint64 count) { notify(target, KestrelBytesWritten, count); });
    QObject::connect(socket, &QAbstractSocket::disconnected,
                     [target] { notify(target, KestrelDisconnected); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred,
                     [target](QAbstractSocket::SocketError error) {
                         notify(target, KestrelSocketErrorOccured, int(error));
                     });
}

void* listen(int port, void* target, int* error) {
    auto* server = new QTcpServer;
    // One peer is taken; the rest of a crowd is turned away as it arrives.
    server->setMaxPendingConnections(4);
    QObject::connect(server, &QTcpServer::newConnection,
                     [target] { notify(target, KestrelIncoming); });
    // The error is written only on failure, and is read before the server that holds it is
    // deleted.
    if (!server->listen(QHostAddress::Any, quint16(port))) {
        *error = int(server->serverError());
        delete server;
        return nullptr;
    }
    return server;
}

void* takePeer(void* listener, void* target) {
    QTcpSocket* peer = static_cast<QTcpServer*>(listener)->nextPendingConnection();
    if (!peer) return nullptr;
    // Qt makes a pending peer a child of its server. Without this, deleting the listener would
    // delete the peer too; now it lives until the caller's release or abort.
    peer->setParent(nullptr);
    watchSocket(peer, target);
    return peer;
}

void closeListener(void* listener) {
    auto* server = static_cast<QTcpServer*>(listener);
    // Signals are cut first so that closing cannot reach the target. The object itself goes later,
    // from the loop, because this call may come from inside its own newConnection notification.
    server->disconnect();
    server->close();
    server->deleteLater();
}

void* connectTo(const char* utf8Host, int port, int resolveFirst, void* target, int* error) {
    const QString name = QString::fromUtf8(utf8Host);
    QHostAddress address;
    // fromName blocks until the lookup is answered, and only the first address found is tried.
    // Without resolveFirst the lookup belongs to the connection attempt, and its failure arrives
    // as a KestrelSocketErrorOccured notification.
    if (resolveFirst) {
        const QHostInfo found = QHostInfo::fromName(name);
        if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) {
            *error = KestrelHostNotFound;
            return nullptr;
        }
        address = found.addresses().first();
    }
    auto* socket = new QTcpSocket;
    // Watching begins before connecting, so that a signal raised early in the attempt still
    // reaches the target.
    watchSocket(socket, target);
    if (resolveFirst)
        socket->connectToHost(address, quint16(port));
    else
        socket->connectToHost(name, quint16(port));
    return socket;
}

long long bytesToWrite(void* socket) {
    return socketOf(socket)->bytesToWrite();
}

long long bytesAvailable(void* socket) {
    return socketOf(socket)->bytesAvailable();
}

// Qt buffers the bytes and returns; they go out while the loop runs or during flush.
long long write(void* socket, const char* bytes, long long count) {
    return socketOf(socket)->write(bytes, count);
}

long long read(void* socket, char* bytes, long long most) {
    return socketOf(socket)->read(bytes, most);
}

int socketError(void* socket) {
    return int(socketOf(socket)->error());
}

int isConnected(void* socket) {
    return socketOf(socket)->state() == QAbstractSocket::ConnectedState ? 1 : 0;
}

// One wait ends when some bytes have gone, not all, so it is repeated while data remains. Waiting
// emits the socket's signals, so the target can be notified from inside this call.
void flush(void* handle, int milliseconds) {
    QTcpSocket* socket = socketOf(handle);
    QElapsedTimer clock;
    clock.start();
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0 &&
           clock.elapsed() < milliseconds)
        socket->waitForBytesWritten(int(milliseconds - clock.elapsed()));
}

void release(void* handle) {
    QTcpSocket* socket = socketOf(handle);
    // Cuts every notification to the target. It must stay ahead of the connect below, or it would
    // remove that handler as well.
    socket->disconnect();
    // A socket that is already unconnected will emit no further disconnected signal, so it is
    // disposed of here and is not counted.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Counting and connecting come before disconnectFromHost, which can emit disconnected at once
    // when nothing waits to be sent; the count then goes from 0 to 1 and back within this call.
    ++gLingering;
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [socket] {
        --gLingering;
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

// Unlike release, this throws away unsent data and closes at once, so the socket never enters the
// lingering count.
void abort(void* handle) {
    QTcpSocket* socket = socketOf(handle);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

int lingering() {
    return gLingering;
}

// ---- the serial port --------------------------------------------------------------------

constexpr qint64 kPortQueueBytes = 4096;
constexpr int kWriteWaitMilliseconds = 2000;

QSerialPort* portOf(void* port) {
    return static_cast<QSerialPort*>(port);
}

// termios gives a speed as a code that need not equal the rate, so it is looked up: B19200 gives
// 19200. A code that is not in the table gives 9600.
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
    // O_NOCTTY keeps the device from becoming the program's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier. This descriptor serves only to read the settings
    // and is closed before the port object opens the device.
    const int fd = ::open(location.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    termios t{};
    // When the settings cannot be read, as with a path that is no terminal, the port object keeps
    // its own defaults.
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

void* openPort(const char* utf8Name) {
    auto* port = new QSerialPort;
    port->setPortName(QString::fromUtf8(utf8Name));
    keepDeviceSettings(*port, systemLocation(port->portName()));
    port->setReadBufferSize(kPortQueueBytes);
    if (!port->open(QIODevice::ReadWrite)) {
        delete port;
        return nullptr;
    }
    // Drops bytes left from before the opening, so that reads begin with what arrives from now on.
    port->clear(QSerialPort::AllDirections);
    return port;
}

void closePort(void* handle) {
    QSerialPort* port = portOf(handle);
    port->close();
    delete port;
}

// Indexed by the interface's parity number, in its order: 3 picks MarkParity. Qt numbers its
// parities differently, so a cast would not do; data bits and stop bits do share Qt's numbers and
// are cast.
constexpr QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                             QSerialPort::OddParity, QSerialPort::MarkParity,
                                             QSerialPort::SpaceParity};

int setPortMode(void* handle, int baud, int dataBits, int parity, int stopBits) {
    QSerialPort* port = portOf(handle);
    bool fine = true;
    // The setter stands before `&& fine` so that it runs even after an earlier one was refused.
    // Settings that were accepted stay in force when the answer is 0.
    if (baud >= 0) fine = port->setBaudRate(baud) && fine;
    if (dataBits >= 0) fine = port->setDataBits(QSerialPort::DataBits(dataBits)) && fine;
    if (parity >= 0 && parity < 5) fine = port->setParity(kParities[parity]) && fine;
    if (stopBits >= 0) fine = port->setStopBits(QSerialPort::StopBits(stopBits)) && fine;
    if (!fine) port->clearError();
    return fine ? 1 : 0;
}

// The time limit applies to each wait, not to the whole: two waits of 1.5 seconds that both make
// progress succeed, though together they exceed 2000 milliseconds. With nothing pending it
// succeeds at once.
bool sendPending(QSerialPort* port) {
    while (port->bytesToWrite() > 0)
        if (!port->waitForBytesWritten(kWriteWaitMilliseconds)) return false;
    return true;
}

int flushPort(void* handle) {
    return sendPending(portOf(handle)) ? 1 : 0;
}

long long writePort(void* handle, const char* bytes, long long count) {
    QSerialPort* port = portOf(handle);
    port->clearError();
    const qint64 written = port->write(bytes, count);
    // A short write and a stalled one both answer -1, although some of the bytes may already have
    // gone out.
    if (written != count || !sendPending(port)) {
        port->clearError();
        return -1;
    }
    return written;
}

long long readPort(void* handle, char* bytes, long long most) {
    QSerialPort* port = portOf(handle);
    port->clearError();
    // A wait of zero collects what the system already holds without blocking. It is skipped when
    // the buffer can fill the request by itself.
    if (port->bytesAvailable() < most) port->waitForReadyRead(0);
    const qint64 got = port->read(bytes, most);
    // A read error is answered as 0, the same as when nothing has arrived.
    if (got < 0) {
        port->clearError();
        return 0;
    }
    return got;
}

// Filled by position, so the order must follow the structure's fields exactly. Neighbours of the
// same type, such as startLoop and processEvents, could be swapped without a complaint from the
// compiler.
const KestrelDeviceBackend kBackend = {
    kDeviceBackendVersion,
    startLoop,
    processEvents,
    post,
    runLoop,
    quitLoop,
    watchReadable,
    setWatching,
    freeWatch,
    newTimer,
    startTimer,
    stopTimer,
    timerActive,
    freeTimer,
    listen,
    takePeer,
    closeListener,
    connectTo,
    bytesToWrite,
    bytesAvailable,
    write,
    read,
    socketError,
    isConnected,
    flush,
    release,
    abort,
    lingering,
    openPort,
    closePort,
    setPortMode,
    flushPort,
    writePort,
    readPort,
};

} // namespace

// C linkage and default visibility keep the plain name in the module's symbol table, where the
// program can look it up.
extern "C" __attribute__((visibility("default"))) const KestrelDeviceBackend*
kestrelDeviceBackend(const KestrelDeviceHost* host) {
    gHost = host;
    return &kBackend;
}
