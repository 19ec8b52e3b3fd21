// TCP connections between Logo programs: `netstartup`, `netshutdown`, the connecting side
// (`netconnecton`, `netconnectoff`, `netconnectsendvalue`, `netconnectreceivevalue`) and
// the accepting side (the same with `netaccept`).
//
// Each side is one connection with two callbacks: the send-ready callback, queued (kind 4)
// whenever the connection changes state or can send again, and the receive callback,
// queued (kind 5) once for every value received, with the value handed to the side just
// before it runs. A message on the wire is a value's printed form in UTF-8 followed by
// one NUL byte; the receiver splits the byte stream at the NULs.
//
// Invariants:
// - A side is off, or on (listening or connecting), connected, or on but no longer
//   connected after the peer closed; it turns on again only after it was turned off.
// - The accepting side takes one peer: once it is accepted, listening stops and later
//   callers are turned away.
// - Received text is only ever parsed into a list, never run; a message that grows past
//   kMaxMessageBytes without its NUL is reported and skipped up to the next NUL, so a
//   peer cannot make the program hold more than that much of one message.
// - A send waits in the socket's buffer; while more than kSendHighWater bytes wait, sends
//   answer false until the buffer has drained, when the send-ready callback runs again.
#pragma once

#include <cstddef>

namespace kestrel::devices {

constexpr std::size_t kMaxMessageBytes = std::size_t(16) << 20;
constexpr std::size_t kSendHighWater = std::size_t(8) << 20;

void registerNetworkPrimitives();
// Sends what is still waiting to be sent and closes both sides (at program end).
void finishNetwork();

} // namespace kestrel::devices
