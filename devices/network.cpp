/*
 * Connects Logo's network primitives to sockets owned by a device backend. Two NetSide objects,
 * one connecting and one accepting, hold the connection state and share gNetwork and the backend
 * pointer gNet, so nothing may reach the backend before netstartup has set it. Socket signals
 * arrive in onDeviceEvent; incoming bytes go from receive through the splitter to queueMessage,
 * which queues a callback entry, while send prints, encodes and writes a value directly. At
 * program end finishNetwork flushes each side before closing it.
 */
#include "devices/network.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/device_module.h"
#include "devices/event_loop.h"
#include "devices/message_splitter.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <optional>
#include <string>

namespace kestrel::devices {

namespace {

// The text for a socket error, in the wording the network primitives use everywhere.
std::string socketErrorText(int error) {
    switch (error) {
    case KestrelConnectionRefused: return localise("Connection refused");
    case KestrelRemoteHostClosed: return localise("Connection reset by peer");
    case KestrelHostNotFound: return localise("Authoritative Answer: Host not found");
    case KestrelSocketAccess: return localise("Access denied");
    case KestrelSocketResource: return localise("Too many open files");
    case KestrelSocketTimeout: return localise("Connection timed out");
    case KestrelDatagramTooLarge: return localise("Message too long");
    case KestrelNetworkDown: return localise("Network is down");
    case KestrelAddressInUse: return localise("Address already in use");
    case KestrelAddressNotAvailable: return localise("Can't assign requested address");
    case KestrelUnsupportedOperation: return localise("Operation not supported on socket");
    case KestrelUnfinishedOperation: return localise("Operation already in progress");
    case KestrelTemporaryError: return localise("Operation would block");
    default: break;
    }
    // The number replaces the first "%d" only if the localised text has one; a wording without it
    // is returned as it stands. An error 99 that fits no case above becomes "Unknown 99".
    std::string text = localise("Unknown %d");
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(int(error)));
    return text;
}

// Startup state shared by both sides; netshutdown puts it back to these defaults, so the next
// netstartup chooses its lookup mode afresh.
struct NetworkState {
    bool started = false;
    std::int32_t lookupMode = 0; // 1: names are resolved before the on primitive returns
};
NetworkState gNetwork;

// The module's objects exist only after netstartup, which loads it: `net()` is set then.
const KestrelDeviceBackend* gNet = nullptr;

// Callers must have passed the started check or hold a live handle, since gNet is dereferenced
// without a test. It stays set after netshutdown.
const KestrelDeviceBackend& net() {
    return *gNet;
}

// One connection's state, serving both as the target of its socket's signals and as the receiver
// of queued values. Queue entries and the listener target refer to it by plain pointer or
// reference, so an instance must keep its address and outlive them.
class NetSide final : public ReceivingConnection, public DeviceTarget {
  public:
    explicit NetSide(bool accepting) : accepting_(accepting), listenerTarget_(*this) {}

    bool isOn() const { return on_; }
    bool accepting() const { return accepting_; }

    const std::string& offCaption() const {
        return accepting_ ? localise("Network Receive Error") : localise("Network Send Error");
    }

    // Holds just the newest value: a later one overwrites it, and turnOff drops it.
    void takeReceivedValue(std::string data) override { lastValue_ = std::move(data); }

    NodeRef lastValueAsList() const {
        if (!lastValue_) return kNil;
        return parseText(lastValue_->data(), lastValue_->size(), false, PlainString);
    }

    // The on primitive after its checks: false when it reported an error and stopped.
    bool turnOn(const std::string& machine, std::int32_t port, std::string sendCallback,
                std::string receiveCallback) {
        // The callbacks and port are stored before any socket work, because the start methods read
        // them and can queue a callback straight away.
        sendCallback_ = std::move(sendCallback);
        receiveCallback_ = std::move(receiveCallback);
        port_ = port;
        on_ = true;
        return accepting_ ? startListening() : startConnecting(machine);
    }

    void turnOff() {
        // The flags go down before the handles are given up, so a disconnect signal arriving
        // during the release finds on_ false and peerClosed does nothing.
        on_ = connected_ = sendBlocked_ = lookingUp_ = false;
        lastValue_.reset();
        splitter_.clear();
        if (socket_) net().release(socket_);
        socket_ = nullptr;
        if (server_) net().closeListener(server_);
        server_ = nullptr;
    }

    // Outputs true when the message went into the socket's buffer.
    bool send(NodeRef value) {
        if (!connected_ || sendBlocked_ || !socket_) return false;
        // The mark is tested before the write, so one value may carry the buffer past it: with
        // exactly 8,388,608 bytes waiting the value is still written. Only a refusal here sets
        // sendBlocked_, which is what makes the later draining queue a send-ready callback.
        if (std::size_t(net().bytesToWrite(socket_)) > kSendHighWater) {
            sendBlocked_ = true;
            return false;
        }
        std::string text;
        appendPrintForm(text, value);
        std::string wire = toUtf8(text);
        // The terminator counts in the size: five ASCII characters go out as six bytes.
        wire.push_back('\0');
        const auto size = static_cast<long long>(wire.size());
        return net().write(socket_, wire.data(), size) == size;
    }

    // Blocks until what waits to be sent has gone out, or the time is up.
    void flush(int milliseconds) {
        if (socket_) net().flush(socket_, milliseconds);
    }

    // The socket's signals.
    void onDeviceEvent(int event, long long value) override {
        switch (event) {
        case KestrelHostFound:
            // A lookup left to the loop: the connect starts now, and with it the side is
            // ready to be told about.
            if (!lookingUp_) return;
            lookingUp_ = false;
            queueSendReady();
            break;
        case KestrelConnected:
            // A send-ready callback was already queued when the name was found or resolved, but
            // send answers false until this flag is set; the second callback marks the point from
            // which sends can succeed.
            connected_ = true;
            queueSendReady();
            break;
        case KestrelReadyRead: receive(); break;
        case KestrelBytesWritten:
            // Waits for an empty buffer, not just one below the mark, and stays silent unless a
            // send was refused.
            if (!sendBlocked_ || !socket_ || net().bytesToWrite(socket_) > 0) return;
            sendBlocked_ = false;
            queueSendReady();
            break;
        case KestrelDisconnected: peerClosed(); break;
        case KestrelSocketErrorOccured:
            // A peer that closes is the disconnected signal's business.
            if (value == KestrelRemoteHostClosed) return;
            reportError(localise("WSAAsyncGetHostByNameCallBack()"), socketErrorText(int(value)));
            break;
        default: break;
        }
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
        int error = 0;
        const bool resolveFirst = gNetwork.lookupMode == 1;
        // Set before connectTo, so that a host-found signal is acted on when the loop does the
        // lookup and ignored when the name is resolved here; in that case the callback is queued
        // below and would otherwise be queued twice.
        lookingUp_ = !resolveFirst;
        socket_ =
            net().connectTo(toUtf8(machine).c_str(), port_, resolveFirst, targetOf(*this), &error);
        if (!socket_) {
            // A side is on only once its lookup succeeded or was started.
            on_ = false;
            reportErrorAndStop(localise("gethostbyname(host)"), socketErrorText(error));
            return false;
        }
        // A name resolved here connects at once; one left to the loop is ready only once
        // it has been found.
        if (resolveFirst) queueSendReady();
        return true;
    }

    // A failed bind is reported without stopping the program: the result is still true and the
    // side stays on without a listener until it is turned off. On success the send-ready callback
    // is queued before any peer exists, so sends answer false until accept has run.
    bool startListening() {
        int error = 0;
        server_ = net().listen(port_, targetOf(listenerTarget_), &error);
        if (!server_) {
            reportError(localise("bind(receivesock)"), socketErrorText(error));
            return true;
        }
        queueSendReady();
        return true;
    }

    // The listener's signal: a peer is waiting.
    class ListenerTarget final : public DeviceTarget {
      public:
        explicit ListenerTarget(NetSide& side) : side_(side) {}
        // The listener has its own target so that its signal is not mixed up with those of the
        // connected socket; the event code is not looked at.
        void onDeviceEvent(int, long long) override { side_.accept(); }

      private:
        NetSide& side_;
    };

    void accept() {
        if (!server_) return;
        // Empties the whole waiting line. With two peers waiting and no socket yet, the first
        // becomes the connection and the second is aborted on the next round.
        while (void* peer = net().takePeer(server_, targetOf(*this))) {
            if (socket_) {
                net().abort(peer);
                continue;
            }
            socket_ = peer;
            connected_ = true;
            queueSendReady();
        }
        // Listening stops with the first peer; the connection holds the accepted socket.
        if (socket_) {
            net().closeListener(server_);
            server_ = nullptr;
        }
        // Bytes may have arrived before the socket was taken, so they are read now instead of
        // relying on a further ready signal.
        if (socket_ && net().bytesAvailable(socket_) > 0) receive();
    }

    void peerClosed() {
        if (!on_) return;
        // What the socket still holds is read before the splitter is finished, so that the last
        // bytes join the message they belong to. The send-ready callback comes after those values.
        // The socket handle is kept until turnOff.
        if (socket_) receive();
        splitter_.finish([this](std::string_view message) { queueMessage(message); });
        connected_ = false;
        queueSendReady();
    }

    // The entry carries its own copy of the callback text, so turning the side on again with other
    // callbacks does not change calls already queued. The bytes are decoded from UTF-8 here, one
    // whole message at a time, so no character is cut at a chunk's edge.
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
        // Reads until nothing is left. A message of 100,000 bytes needs at least two rounds of
        // this 65,536-byte buffer; the splitter joins the pieces.
        while (socket_ && net().bytesAvailable(socket_) > 0) {
            const long long got = net().read(socket_, chunk, sizeof chunk);
            if (got < 0) {
                reportError(receiveCaption(), socketErrorText(net().socketError(socket_)));
                return;
            }
            // Leaving on an empty read keeps the loop from spinning if bytes are announced but
            // none are delivered.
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
    // Set by a send refused at the high-water mark, cleared when the buffer is empty or the side
    // is turned off.
    bool sendBlocked_ = false;
    bool lookingUp_ = false; // the send-ready callback waits for the lookup to succeed
    std::int32_t port_ = 0;
    std::string sendCallback_;
    std::string receiveCallback_;
    std::optional<std::string> lastValue_;
    MessageSplitter splitter_{kMaxMessageBytes};
    // Backend handles, null when there is none. Only the accepting side ever sets server_, and it
    // gives that up once a peer is taken.
    void* socket_ = nullptr;
    void* server_ = nullptr;
    ListenerTarget listenerTarget_;
};

// One object for each role, so a program has at most one outgoing and one accepted connection at a
// time.
NetSide gConnecting(false);
NetSide gAccepting(true);

NodeRef netError(const std::string& text) {
    return reportErrorAndStop(localise("Network Error"), text);
}

NodeRef primNetstartup(NodeRef inputs) {
    if (gNetwork.started) return netError(localise("Already started"));
    // The input is optional, and 1 is the only mode treated specially. State changes only after
    // the input was read and the event loop is there, so a failed start leaves started false and
    // can be tried again.
    std::int32_t mode = 0;
    if (inputs) {
        const std::optional<std::int32_t> given = readInteger(inputAt(inputs, 0));
        if (!given) return gUnbound;
        mode = *given;
    }
    if (!ensureEventLoop()) return deviceModuleMissing();
    gNet = deviceBackend();
    gNetwork.lookupMode = mode;
    gNetwork.started = true;
    return gUnbound;
}

NodeRef primNetshutdown(NodeRef) {
    // There is no "Not started" error here: with both sides off, the call merely resets the state.
    for (NetSide* side : {&gConnecting, &gAccepting})
        if (side->isOn()) side->turnOff();
    gNetwork = NetworkState{};
    return gUnbound;
}

// The checks and inputs shared by both on primitives; the machine is empty for the
// accepting side, which listens on this machine.
NodeRef turnOn(NetSide& side, const std::string& machine, NodeRef portInput, NodeRef sendInput,
               NodeRef receiveInput) {
    // This check comes first because everything after it may call net(). A side that is already on
    // is refused before its stored callbacks could be overwritten.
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
    // No started check is needed: an unconnected side answers false before the backend is touched.
    return truthWord(gConnecting.send(inputAt(inputs, 0)));
}
NodeRef primNetacceptsendvalue(NodeRef inputs) {
    return truthWord(gAccepting.send(inputAt(inputs, 0)));
}

NodeRef receivedValue(const NetSide& side) {
    // A side that is off outputs nothing, while one that is on but has received nothing outputs
    // the empty list.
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
        // Flushing must precede turnOff, which gives up the socket. Each side may take up to 10
        // seconds, and a side without a socket returns at once, even if networking was never
        // started.
        side->flush(10000);
        if (side->isOn()) side->turnOff();
    }
    // Released sockets may still be finishing, so events run until none linger or the limit is
    // reached. The null test covers a program that never called netstartup.
    if (gNet && gNet->lingering() > 0) runEventsUntil([] { return gNet->lingering() == 0; }, 5000);
}

} // namespace kestrel::devices
