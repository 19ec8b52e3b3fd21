// The event model: how the mouse, the keyboard, Logo-built controls, timers, media
// notifications and network connections run Logo instructions, and how the front end
// learns that `bye` asked the program to end.
//
// Every event source appends a CallThing to one first-in, first-out queue and then
// either drains it at once (mouse, keyboard, controls) or lets the front end drain it
// later (on its posted drain message and at every idle step). Draining runs each
// entry's callback text as a top-level line, so an event's instructions may run nested
// inside whatever program is running, at any point where that program lets messages
// run.
//
// Invariants:
// - An entry leaves the queue before its callback runs, so a callback that queues more
//   entries or drains the queue again (through `eventcheck` or while yielding) sees only
//   the entries after it.
// - Entries own copies of their texts, taken when they are queued: a source that goes
//   away, or changes its callback, while its entry waits leaves nothing dangling.
// - Running a callback leaves the interrupted program as it was: yieldEnabled, the
//   evaluator's current line, the stopping state, the pending output value and the
//   throw tag are restored afterwards.
// - Mouse, keyboard, NoYieldCallback and network callbacks run with yielding off, so
//   they run to completion without starting other callbacks; Callback entries keep the
//   yielding they find.
// - A halt request found by the evaluator's interruption check throws away every queued
//   entry unrun (clearCallQueue is the core's hook for that). A `bye` in a callback
//   halts the interrupted program as well.
//
// Nothing here knows a window type: the screen window turns its events into calls of
// onMouseEvent and onKeyEvent, and the view they are seen through comes from the
// graphics layer (setScreenViewSource).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

enum class CallKind : int {
    Mouse = 1,           // x and y: the mouse position in the screen window's client pixels
    Keyboard = 2,        // x: the key value
    Callback = 3,        // runs with yieldEnabled as it is
    NoYieldCallback = 4, // runs with yielding off
    NetworkData = 5,     // hands data to its connection, then runs with yielding off
};

// A network connection that takes the data of its NetworkData entries; the network layer
// implements it and calls forgetConnection before the connection goes away.
class ReceivingConnection {
  public:
    // Called just before the entry's callback runs: the data becomes the connection's
    // last received value.
    virtual void takeReceivedValue(std::string data) = 0;

  protected:
    ~ReceivingConnection() = default;
};

struct CallThing {
    CallKind kind = CallKind::Callback;
    std::string callback;                      // instruction text, in the build's code page
    ReceivingConnection* connection = nullptr; // NetworkData only
    std::string data;                          // NetworkData only: one received message
    std::int32_t x = 0;                        // Mouse: x; Keyboard: the key value
    std::int32_t y = 0;                        // Mouse: y
};

// ---- the queue ------------------------------------------------------------------------

// Appends an entry at the tail.
void enqueueCallback(CallThing entry);
// Appends a Callback or NoYieldCallback entry with this text.
void enqueueCallback(CallKind kind, std::string_view callback);
// Runs every pending callback now, in order; returns when the queue is empty.
void drainCallQueue();
// Runs one callback at once, past the queue, as a drained entry of that kind would run
// (a window's setup instructions).
void runCallbackNow(CallKind kind, std::string_view callback);
// Throws away every pending callback without running it.
void clearCallQueue();
std::size_t pendingCallbackCount();
// Drops the queued entries of a connection that is going away.
void forgetConnection(const ReceivingConnection* connection);

// ---- the screen window's entry points -------------------------------------------------

enum class MouseEvent { LeftDown, LeftUp, RightDown, RightUp, Move };

// A mouse event at (x, y) in client pixels: while the mouse is on (`mouseon`), queues the
// event's callback and drains the queue. Focus and capture stay the window's business.
void onMouseEvent(MouseEvent event, std::int32_t x, std::int32_t y);

enum class KeyEvent { Down, Up, Character };

// A key event: value is the virtual-key code (Down, Up: 65 for the A key, whatever the
// shift state) or the character code in the build's code page (Character). When the
// keyboard mode claims the event (`keyboardon` with two inputs claims Down and Up, with
// one input Character), queues its callback, drains the queue and returns true; false
// tells the window to handle the key itself.
bool onKeyEvent(KeyEvent event, std::int32_t value);

// How the screen window shows the drawing surface; `mousepos` maps client pixels to
// turtle coordinates through it. The graphics layer holds the one true view (its
// surface's zoom, scroll position and centre) and installs a source that reads it;
// without one, the view is the default 1000 x 1000 surface unscrolled at zoom 1.
struct ScreenView {
    double scrollX = 0; // scroll position, in client pixels
    double scrollY = 0;
    double zoom = 1;      // client pixels per surface pixel
    double originX = 500; // the turtle origin in surface pixels (the centre of the surface)
    double originY = 500;
};
using ScreenViewSource = ScreenView (*)();
void setScreenViewSource(ScreenViewSource source);
ScreenView currentScreenView();

// The mouse position `mousepos` reports, in turtle coordinates.
struct TurtlePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
TurtlePoint lastMouseInTurtleCoordinates();

// Puts the mouse and keyboard hooks back in their start state (off, texts empty, last
// position and key 0); the program calls it at its end, tests between cases.
void freeEventHooks();

// ---- ending the program ---------------------------------------------------------------

// `bye` sets gFlags.closeRequested (and gFlags.haltRequested while a program runs) and
// gFlags.closing, which keeps the evaluator from calling any further primitive. The
// front end calls takeCloseRequest at each idle step (the console front end: after each
// line or file it runs); true means the close request is now the front end's: the
// desktop asks its main frame to close, the console front end ends with status 0.
bool takeCloseRequest();
// The main frame's close check said no: clears the halt and close requests, the closing
// state and the stopping state, and the program goes on.
void cancelCloseRequest();

} // namespace kestrel
