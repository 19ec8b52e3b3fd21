#include "devices/network.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/event_loop.h"
#include "devices/message_splitter.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>
#include <string>

namespace kestrel::devices {

namespace {

// The text for a socket error, in the wording the network primitives use everywhere.
std::string socketErrorText(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return localise("Connection refused");
    case QAbstractSocket::RemoteHostClosedError: return localise("Connection reset by peer");
    case QAbstractSocket::HostNotFoundError:
        return localise("Authoritative Answer: Host not found");
    case QAbstractSocket::SocketAccessError: return localise("Access denied");
    case QAbstractSocket::SocketResourceError: return localise("Too many open files");
    case QAbstractSocket::SocketTimeoutError: return localise("Connection timed out");
    case QAbstractSocket::DatagramTooLargeError: return localise("Message too long");
    case QAbstractSocket::NetworkError: return localise("Network is down");
    case QAbstractSocket::AddressInUseError: return localise("Address already in use");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return localise("Can't assign requested address");
    case QAbstractSocket::UnsupportedSocketOperationError:
        return localise("Operation not supported on socket");
    case QAbstractSocket::UnfinishedSocketOperationError:
        return localise("Operation already in progress");
    case QAbstractSocket::TemporaryError: return localise("Operation would block");
    default: break;
    }
    std::string text = localise("Unknown %d");
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(int(error)));
    return text;
}

struct NetworkState {
    bool started = false;
    std::int32_t lookupMode = 0; // 1: names are resolved before the on primitive returns
};
NetworkState gNetwork;

// Sockets turned off while data still waited to go out: they close once it has.
int gLingering = 0;

// What the socket may read ahead of the program; the rest waits in the system's buffers.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;

void letSocketFinish(QTcpSocket* socket) {
    socket->disconnect();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    ++gLingering;
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [socket] {
        --gLingering;
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

class NetSide final : public ReceivingConnection {
  public:
    explicit NetSide(bool accepting) : accepting_(accepting) {}

    bool isOn() const { return on_; }
    bool accepting() const { return accepting_; }

    const std::string& offCaption() const {
        return accepting_ ? localise("Network Receive Error") : localise("Network Send Error");
    }

    void takeReceivedValue(std::string data) override { lastValue_ = std::move(data); }

    NodeRef lastValueAsList() const {
        if (!lastValue_) return kNil;
        return parseText(lastValue_->data(), lastValue_->size(), false, PlainString);
    }

    // The on primitive after its checks: false when it reported an error and stopped.
    bool turnOn(const std::string& machine, std::int32_t port, std::string sendCallback,
                std::string receiveCallback) {
        sendCallback_ = std::move(sendCallback);
        receiveCallback_ = std::move(receiveCallback);
        port_ = port;
        on_ = true;
        return accepting_ ? startListening() : startConnecting(machine);
    }

    void turnOff() {
        on_ = connected_ = sendBlocked_ = false;
        lastValue_.reset();
        splitter_.clear();
        if (socket_) letSocketFinish(socket_);
        socket_ = nullptr;
        if (server_) {
            server_->close();
            server_->deleteLater();
        }
        server_ = nullptr;
    }

    // Outputs true when the message went into the socket's buffer.
    bool send(NodeRef value) {
        if (!connected_ || sendBlocked_ || !socket_) return false;
        if (std::size_t(socket_->bytesToWrite()) > kSendHighWater) {
            sendBlocked_ = true;
            return false;
        }
        std::string text;
        appendPrintForm(text, value);
        std::string wire = toUtf8(text);
        wire.push_back('\0');
        return socket_->write(wire.data(), qint64(wire.size())) == qint64(wire.size());
    }

    // Blocks until what waits to be sent has gone out, or the time is up.
    void flush(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (socket_ && socket_->state() == QAbstractSocket::ConnectedState &&
               socket_->bytesToWrite() > 0 && clock.elapsed() < milliseconds)
            socket_->waitForBytesWritten(int(milliseconds - clock.elapsed()));
    }

  private:
    const std::string& receiveCaption() const {
        return accepting_ ? localise("recv(receivesock)") : localise("recv(sendsock)");
    }

    void queueSendReady() {
        enqueueCallback(CallKind::NoYieldCallback, sendCallback_);
        postDrain();
    }

    bool startConnecting(const std::string& machine) {
        socket_ = new QTcpSocket;
        watchSocket();
        const QString name = QString::fromStdString(toUtf8(machine));
        if (gNetwork.lookupMode == 1) {
            const QHostInfo found = QHostInfo::fromName(name);
            if (found.error() != QHostInfo::NoError || found.addresses().isEmpty()) {
                // A side is on only once its lookup succeeded or was started.
                on_ = false;
                letSocketFinish(socket_);
                socket_ = nullptr;
                reportErrorAndStop(localise("gethostbyname(host)"),
                                   socketErrorText(QAbstractSocket::HostNotFoundError));
                return false;
            }
            socket_->connectToHost(found.addresses().first(), quint16(port_));
        } else {
            socket_->connectToHost(name, quint16(port_));
        }
        queueSendReady();
        return true;
    }

    bool startListening() {
        server_ = new QTcpServer;
        // One peer is taken; the rest of a crowd is turned away as it arrives.
        server_->setMaxPendingConnections(4);
        QObject::connect(server_, &QTcpServer::newConnection, [this] { accept(); });
        if (!server_->listen(QHostAddress::Any, quint16(port_))) {
            reportError(localise("bind(receivesock)"), socketErrorText(server_->serverError()));
            return true;
        }
        queueSendReady();
        return true;
    }

    void accept() {
        if (!server_) return;
        while (QTcpSocket* peer = server_->nextPendingConnection()) {
            if (socket_) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            socket_ = peer;
            peer->setParent(nullptr);
            watchSocket();
            connected_ = true;
            queueSendReady();
        }
        // Listening stops with the first peer; the connection holds the accepted socket.
        if (socket_) {
            server_->close();
            server_->deleteLater();
            server_ = nullptr;
        }
        if (socket_ && socket_->bytesAvailable() > 0) receive();
    }

    void watchSocket() {
        QTcpSocket* socket = socket_;
        socket->setReadBufferSize(kReadBufferBytes);
        QObject::connect(socket, &QAbstractSocket::connected, [this] {
            connected_ = true;
            queueSendReady();
        });
        QObject::connect(socket, &QIODevice::readyRead, [this] { receive(); });
        QObject::connect(socket, &QIODevice::bytesWritten, [this](qint64) {
            if (!sendBlocked_ || !socket_ || socket_->bytesToWrite() > 0) return;
            sendBlocked_ = false;
            queueSendReady();
        });
        QObject::connect(socket, &QAbstractSocket::disconnected, [this] { peerClosed(); });
        QObject::connect(
            socket, &QAbstractSocket::errorOccurred, [](QAbstractSocket::SocketError error) {
                // A peer that closes is the disconnected signal's business.
                if (error == QAbstractSocket::RemoteHostClosedError) return;
                reportError(localise("WSAAsyncGetHostByNameCallBack()"), socketErrorText(error));
            });
    }

    void peerClosed() {
        if (!on_) return;
        if (socket_) receive();
        splitter_.finish([this](std::string_view message) { queueMessage(message); });
        connected_ = false;
        queueSendReady();
    }

    void queueMessage(std::string_view bytes) {
        CallThing entry;
        entry.kind = CallKind::NetworkData;
        entry.callback = receiveCallback_;
        entry.connection = this;
        entry.data = fromUtf8(bytes);
        enqueueCallback(std::move(entry));
        postDrain();
    }

    void receive() {
        char chunk[65536];
        while (socket_ && socket_->bytesAvailable() > 0) {
            const qint64 got = socket_->read(chunk, sizeof chunk);
            if (got < 0) {
                reportError(receiveCaption(), socketErrorText(socket_->error()));
                return;
            }
            if (got == 0) return;
            splitMessages(std::string_view(chunk, std::size_t(got)));
        }
    }

    // Queues each message the bytes complete; the splitter keeps the unfinished rest.
    void splitMessages(std::string_view bytes) {
        const auto fed =
            splitter_.feed(bytes, [this](std::string_view message) { queueMessage(message); });
        if (fed == MessageSplitter::Fed::Overflowed)
            reportError(receiveCaption(), localise("Message too long"));
    }

    const bool accepting_;
    bool on_ = false;
    bool connected_ = false;
    bool sendBlocked_ = false;
    std::int32_t port_ = 0;
    std::string sendCallback_;
    std::string receiveCallback_;
    std::optional<std::string> lastValue_;
    MessageSplitter splitter_{kMaxMessageBytes};
    QTcpSocket* socket_ = nullptr;
    QTcpServer* server_ = nullptr;
};

NetSide gConnecting(false);
NetSide gAccepting(true);

NodeRef netError(const std::string& text) {
    return reportErrorAndStop(localise("Network Error"), text);
}

NodeRef primNetstartup(NodeRef inputs) {
    if (gNetwork.started) return netError(localise("Already started"));
    std::int32_t mode = 0;
    if (inputs) {
        const std::optional<std::int32_t> given = readInteger(inputAt(inputs, 0));
        if (!given) return gUnbound;
        mode = *given;
    }
    ensureEventLoop();
    gNetwork.lookupMode = mode;
    gNetwork.started = true;
    return gUnbound;
}

NodeRef primNetshutdown(NodeRef) {
    for (NetSide* side : {&gConnecting, &gAccepting})
        if (side->isOn()) side->turnOff();
    gNetwork = NetworkState{};
    return gUnbound;
}

// The checks and inputs shared by both on primitives; the machine is empty for the
// accepting side, which listens on this machine.
NodeRef turnOn(NetSide& side, const std::string& machine, NodeRef portInput, NodeRef sendInput,
               NodeRef receiveInput) {
    if (!gNetwork.started) return netError(localise("Not started"));
    if (side.isOn()) return reportErrorAndStop(side.offCaption(), localise("Already on"));
    const std::optional<std::int32_t> port = readIntegerInRange(portInput, 0, 65535);
    if (!port) return gUnbound;
    if (!side.turnOn(machine, *port, formatToText(sendInput), formatToText(receiveInput)))
        return gUnbound;
    return truthWord(true);
}

NodeRef primNetconnecton(NodeRef inputs) {
    return turnOn(gConnecting, formatToText(inputAt(inputs, 0)), inputAt(inputs, 1),
                  inputAt(inputs, 2), inputAt(inputs, 3));
}

NodeRef primNetaccepton(NodeRef inputs) {
    return turnOn(gAccepting, std::string(), inputAt(inputs, 0), inputAt(inputs, 1),
                  inputAt(inputs, 2));
}

NodeRef turnOff(NetSide& side) {
    if (!side.isOn()) return reportErrorAndStop(side.offCaption(), localise("Already off"));
    side.turnOff();
    return gUnbound;
}

NodeRef primNetconnectoff(NodeRef) {
    return turnOff(gConnecting);
}
NodeRef primNetacceptoff(NodeRef) {
    return turnOff(gAccepting);
}

NodeRef primNetconnectsendvalue(NodeRef inputs) {
    return truthWord(gConnecting.send(inputAt(inputs, 0)));
}
NodeRef primNetacceptsendvalue(NodeRef inputs) {
    return truthWord(gAccepting.send(inputAt(inputs, 0)));
}

NodeRef receivedValue(const NetSide& side) {
    if (!side.isOn()) return gUnbound;
    return side.lastValueAsList();
}
NodeRef primNetconnectreceivevalue(NodeRef) {
    return receivedValue(gConnecting);
}
NodeRef primNetacceptreceivevalue(NodeRef) {
    return receivedValue(gAccepting);
}

} // namespace

void registerNetworkPrimitives() {
    bindPrimitive("netstartup", primNetstartup);
    bindPrimitive("netshutdown", primNetshutdown);
    bindPrimitive("netconnecton", primNetconnecton);
    bindPrimitive("netconnectoff", primNetconnectoff);
    bindPrimitive("netconnectsendvalue", primNetconnectsendvalue);
    bindPrimitive("netconnectreceivevalue", primNetconnectreceivevalue);
    bindPrimitive("netaccepton", primNetaccepton);
    bindPrimitive("netacceptoff", primNetacceptoff);
    bindPrimitive("netacceptsendvalue", primNetacceptsendvalue);
    bindPrimitive("netacceptreceivevalue", primNetacceptreceivevalue);
}

void finishNetwork() {
    for (NetSide* side : {&gConnecting, &gAccepting}) {
        side->flush(10000);
        if (side->isOn()) side->turnOff();
    }
    if (gLingering > 0) runEventsUntil([] { return gLingering == 0; }, 5000);
}

} // namespace kestrel::devices
