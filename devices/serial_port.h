// The serial port: `portopen`, `portclose`, `portflush`, `portmode` and the byte
// primitives `portreadchar`, `portwritechar`, `portreadarray`, `portwritearray`.
//
// One port is open at a time. Opening keeps the line settings the device has (speed,
// data bits, parity, stop bits), sets 4096-byte queues and throws away whatever input
// was waiting; reads never wait, they take what has arrived. Writes go out before the
// primitive returns. A port error shows a box captioned "Error" and stops the program.
#pragma once

namespace kestrel::devices {

void registerSerialPortPrimitives();
void closeSerialPort();

} // namespace kestrel::devices
