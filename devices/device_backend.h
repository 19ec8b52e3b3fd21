// The Qt side of the devices: the event loop, timers, TCP sockets and the serial port
// behind a plain C interface, in a shared module of its own (kestrel-devices) that the
// program loads the first time a device needs the loop, so that a program that uses no
// device starts without loading the toolkit and its libraries.
//
// The module holds Qt objects only; what they mean to Logo (callbacks, message splitting,
// error texts) stays in the program. An object is made with a target, an opaque pointer of
// the program's, and each signal of the object becomes one call of the host's `notify`
// with that target, made from inside the event loop (`processEvents`, `runLoop`) or from
// the call that caused it.
//
// Only plain C types cross this interface, so that the program and the module need not
// share a C++ runtime.
#pragma once

#include <cstddef>

extern "C" {

constexpr int kDeviceBackendVersion = 1;

// What a notification reports.
enum KestrelDeviceEvent {
    KestrelPosted = 0,         // a posted call reached the loop
    KestrelReadable,           // a watched descriptor can be read
    KestrelTimeout,            // a timer fired
    KestrelIncoming,           // a listener has a peer waiting
    KestrelConnected,          // a socket connected
    KestrelReadyRead,          // a socket has bytes to read
    KestrelBytesWritten,       // a socket sent some of what waited
    KestrelDisconnected,       // a socket's peer closed
    KestrelSocketErrorOccured, // value: the socket error
    KestrelHostFound,          // a socket's host lookup succeeded
};

// Socket errors, numbered as the toolkit numbers them.
enum KestrelSocketError {
    KestrelUnknownSocketError = -1,
    KestrelConnectionRefused = 0,
    KestrelRemoteHostClosed = 1,
    KestrelHostNotFound = 2,
    KestrelSocketAccess = 3,
    KestrelSocketResource = 4,
    KestrelSocketTimeout = 5,
    KestrelDatagramTooLarge = 6,
    KestrelNetworkDown = 7,
    KestrelAddressInUse = 8,
    KestrelAddressNotAvailable = 9,
    KestrelUnsupportedOperation = 10,
    KestrelUnfinishedOperation = 11,
    KestrelTemporaryError = 22,
};

struct KestrelDeviceHost {
    void (*notify)(void* target, int event, long long value);
};

struct KestrelDeviceBackend {
    int version;

    // ---- the loop
    // Makes the plain application object when none exists yet.
    void (*startLoop)(void);
    void (*processEvents)(void);
    // KestrelPosted reaches the target when the loop next runs.
    void (*post)(void* target);
    // Runs the loop until quitLoop; answers quitLoop's status.
    int (*runLoop)(void);
    void (*quitLoop)(int status);
    // KestrelReadable reaches the target while watching is on and the descriptor is ready.
    void* (*watchReadable)(int fd, void* target);
    void (*setWatching)(void* watch, int on);
    void (*freeWatch)(void* watch);

    // ---- timers (KestrelTimeout)
    void* (*newTimer)(void* target);
    void (*startTimer)(void* timer, int milliseconds);
    void (*stopTimer)(void* timer);
    int (*timerActive)(void* timer);
    void (*freeTimer)(void* timer);

    // ---- TCP
    // A listener on every address (KestrelIncoming); null with the error when it failed.
    void* (*listen)(int port, void* target, int* error);
    // The next waiting peer as a socket with its target, or null.
    void* (*takePeer)(void* listener, void* target);
    void (*closeListener)(void* listener);
    // A socket connecting to the host; with resolveFirst the name is looked up before the
    // call returns, and null with KestrelHostNotFound when it has no address.
    void* (*connectTo)(const char* utf8Host, int port, int resolveFirst, void* target, int* error);
    long long (*bytesToWrite)(void* socket);
    long long (*bytesAvailable)(void* socket);
    // The bytes written into the socket's buffer, or -1.
    long long (*write)(void* socket, const char* bytes, long long count);
    // The bytes read, 0 when none wait, -1 on an error (then socketError).
    long long (*read)(void* socket, char* bytes, long long most);
    int (*socketError)(void* socket);
    int (*isConnected)(void* socket);
    // Waits until what the socket holds has been sent, the peer left or the time is up.
    void (*flush)(void* socket, int milliseconds);
    // Drops the socket: no more notifications; what waits to be sent still goes out and
    // the socket closes after it.
    void (*release)(void* socket);
    // Refuses a peer at once.
    void (*abort)(void* socket);
    // Sockets released while data still waited to go out.
    int (*lingering)(void);

    // ---- the serial port (no notifications)
    // Opens the device (a path, or a name under /dev) with the settings it has; null when
    // it cannot be opened.
    void* (*openPort)(const char* utf8Name);
    void (*closePort)(void* port);
    // A setting below 0 stays as it is; parity 0 none, 1 even, 2 odd, 3 mark, 4 space;
    // stop bits 1 one, 3 one and a half, 2 two. 0 when one was refused.
    int (*setPortMode)(void* port, int baud, int dataBits, int parity, int stopBits);
    // Sends what waits; 0 when it could not all go out.
    int (*flushPort)(void* port);
    // The bytes written and sent, or -1.
    long long (*writePort)(void* port, const char* bytes, long long count);
    // What has arrived, at most `most` bytes, without waiting.
    long long (*readPort)(void* port, char* bytes, long long most);
};

// The module's one export.
typedef const KestrelDeviceBackend* (*KestrelDeviceEntry)(const KestrelDeviceHost* host);
const KestrelDeviceBackend* kestrelDeviceBackend(const KestrelDeviceHost* host);
}
