// The device modules' link to the event loop.
//
// Timers, sockets, serial ports and media report through Qt signals, which need a Qt
// event loop. The loop lives in the device module (device_module.h), loaded the first
// time a device asks for it; their handlers queue Logo callbacks (prims/events.h) and post one
// drain message, which runs the queue when the loop next gets to it. A running program lets the
// loop run at its stop checks through Host::pumpMessages, which calls pumpDeviceEvents.
//
// Invariants:
// - An application object exists from the first successful call of ensureEventLoop on;
//   one made by the front end is used as it is.
// - At most one drain message is waiting at any time; callbacks queued while it waits
//   run with it.
// - pumpDeviceEvents costs a pointer test while no device has asked for the loop, and a
//   clock read between the (at most once a millisecond) runs of the loop after that.
#pragma once

namespace kestrel::devices {

// Loads the device module and makes the application object when the front end has made
// none; false when the module is missing.
bool ensureEventLoop();
// True once the loop is there (a device asked for it).
bool eventLoopStarted();
// Runs the loop until quitEventLoop; answers its status.
int runEventLoop();
void quitEventLoop(int status);
// Runs the function in the loop's next turn; the context must live until then.
void runLater(void (*step)(void*), void* context);
// Lets waiting events run (the host's message pump).
void pumpDeviceEvents();
// Posts the drain message: the callback queue runs when the loop next runs.
void postDrain();
// While one lives, the drain message waits: events are still taken in (a socket reads,
// a timer queues its callback), but no Logo callback runs. For device work that holds
// the program, as a tone does.
class DrainHold {
  public:
    DrainHold();
    ~DrainHold();
    DrainHold(const DrainHold&) = delete;
    DrainHold& operator=(const DrainHold&) = delete;
};

// Calls the function whenever the descriptor can be read, while enabled (it starts
// disabled). Made only once the loop is there.
class ReadableWatch {
  public:
    ReadableWatch(int fd, void (*onReadable)(void*), void* context);
    ~ReadableWatch();
    ReadableWatch(const ReadableWatch&) = delete;
    ReadableWatch& operator=(const ReadableWatch&) = delete;
    void setEnabled(bool on);

  private:
    struct Target;
    Target* target_;
    void* watch_;
};

// Runs the loop until the condition holds or the milliseconds have passed; for the few
// device operations that must finish before their primitive returns.
template <typename Done> bool runEventsUntil(Done done, int milliseconds);
bool runEventsFor(int milliseconds, bool (*done)(void*), void* context);

template <typename Done> bool runEventsUntil(Done done, int milliseconds) {
    return runEventsFor(
        milliseconds, [](void* c) { return (*static_cast<Done*>(c))(); }, &done);
}

} // namespace kestrel::devices
