// The callback queue, the mouse and keyboard hooks and their primitives (`mouseon`,
// `mouseoff`, `mousepos`, `keyboardon`, `keyboardoff`, `keyboardvalue`, `buttonp`,
// `eventcheck`).
#include "prims/events.h"

#include "core/host.h"
#include "core/interpreter.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/primitives.h"
#include "prims/readers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

namespace kestrel {

namespace {

// Runs instruction texts in answer to events. An event entry point looks in gHooks for a text that
// claims the event, copies it into a queue entry and drains the queue, which runs older entries
// first. Each entry goes through runEntry, which saves interpreter state, lets prepareEntry store
// the event's data where the reporting primitives find it, and then runs the text. The on and off
// primitives only change gHooks, so they affect later events and not entries already queued.
// registerEventPrimitives binds the names and gives the core its way to empty the queue.
std::deque<CallThing> gCallQueue;

// One for each MouseEvent enumerator, LeftDown 0 to Move 4. onMouseEvent indexes mouseTexts with
// the enumerator's value, so a new event needs a larger count here and one more input to
// `mouseon`.
constexpr std::size_t kMouseEvents = 5;

struct EventHooks {
    bool mouseOn = false;
    std::array<std::string, kMouseEvents> mouseTexts; // in MouseEvent order
    enum class KeyboardMode { Off = 0, Characters = 1, KeysDownUp = 2 };
    KeyboardMode keyboardMode = KeyboardMode::Off;
    std::string keyDownText;
    std::string keyUpText; // also the character text
    // Written when a mouse entry starts to run, not when it is queued, so a callback sees the
    // position of its own event even if others wait behind it.
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    std::int32_t lastKey = 0;
};
EventHooks gHooks;
ScreenViewSource gScreenViewSource = nullptr;

// ---- running one entry ----------------------------------------------------------------

// What a callback must leave as it found it in the program it interrupted.
class InterruptedState {
  public:
    // Takes a reference on each saved node, because the nested line can replace these values and
    // so release the last other reference to them.
    InterruptedState()
        : yieldEnabled_(gFlags.yieldEnabled), line_(evaluatorCurrentLine()),
          stopState_(stopState()), outputValue_(outputValue()), throwTag_(throwTag()) {
        addRef(line_);
        addRef(outputValue_);
        addRef(throwTag_);
    }
    // Hands the values back while this object still holds its references, so that each node is
    // alive during its setter; only then are the references dropped.
    ~InterruptedState() {
        gFlags.yieldEnabled = yieldEnabled_;
        setEvaluatorCurrentLine(line_);
        setStopState(stopState_);
        setOutputValue(outputValue_);
        setThrowTag(throwTag_);
        dropRef(line_);
        dropRef(outputValue_);
        dropRef(throwTag_);
    }
    // A copy would restore the state twice and drop each reference once too often.
    InterruptedState(const InterruptedState&) = delete;
    InterruptedState& operator=(const InterruptedState&) = delete;

  private:
    bool yieldEnabled_;
    NodeRef line_;
    StopState stopState_;
    NodeRef outputValue_;
    NodeRef throwTag_;
};

// Must run after the snapshot is taken, so that turning yielding off is undone when the callback
// ends. The gHooks values are not part of the snapshot: the last position and key stay readable
// afterwards.
void prepareEntry(CallThing& entry) {
    switch (entry.kind) {
    case CallKind::Mouse:
        gFlags.yieldEnabled = false;
        gHooks.mouseX = entry.x;
        gHooks.mouseY = entry.y;
        break;
    case CallKind::Keyboard:
        gFlags.yieldEnabled = false;
        gHooks.lastKey = entry.x;
        break;
    case CallKind::Callback: break;
    case CallKind::NoYieldCallback: gFlags.yieldEnabled = false; break;
    case CallKind::NetworkData:
        gFlags.yieldEnabled = false;
        // The message is moved out, so entry.data is spent after this. The pointer can be used
        // because forgetConnection has removed the waiting entries of a connection that went away.
        if (entry.connection) entry.connection->takeReceivedValue(std::move(entry.data));
        break;
    }
}

void runEntry(CallThing& entry) {
    {
        // The inner block ends the snapshot's life, and so restores the interrupted program,
        // before the closing test below.
        InterruptedState saved;
        prepareEntry(entry);
        runTopLevelLine(entry.callback);
    }
    // A `bye` in the callback ends the program it interrupted too, even when the
    // callback's own interruption check has already used up the halt request.
    if (gFlags.closing && gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
}

// ---- the event sources ------------------------------------------------------------------

void queueAndDrain(CallKind kind, const std::string& callback, std::int32_t x, std::int32_t y) {
    CallThing entry;
    entry.kind = kind;
    entry.callback = callback;
    entry.x = x;
    entry.y = y;
    enqueueCallback(std::move(entry));
    drainCallQueue();
}

// Null means that the window keeps the key; an empty text still claims it. The pointer leads into
// gHooks, which a callback may change, so it must be copied before anything runs, as queueAndDrain
// does.
const std::string* claimedKeyText(KeyEvent event) {
    using Mode = EventHooks::KeyboardMode;
    switch (event) {
    case KeyEvent::Down:
        return gHooks.keyboardMode == Mode::KeysDownUp ? &gHooks.keyDownText : nullptr;
    case KeyEvent::Up: return gHooks.keyboardMode == Mode::KeysDownUp ? &gHooks.keyUpText : nullptr;
    case KeyEvent::Character:
        return gHooks.keyboardMode == Mode::Characters ? &gHooks.keyUpText : nullptr;
    }
    return nullptr;
}

// Cuts a double toward zero into the 32-bit range (NaN gives 0).
std::int32_t truncateToInt32(double value) {
    // NaN is handled first because clamp would pass it through, and converting NaN or an
    // out-of-range double to an integer is undefined. For example, -3.7 gives -3 and 3e9 gives
    // 2147483647.
    if (std::isnan(value)) return 0;
    double cut = std::trunc(value);
    cut = std::clamp(cut, double(std::numeric_limits<std::int32_t>::min()),
                     double(std::numeric_limits<std::int32_t>::max()));
    return std::int32_t(cut);
}

// ---- the primitives ---------------------------------------------------------------------

NodeRef primMouseon(NodeRef inputs) {
    // The inputs are taken in MouseEvent order: left down, left up, right down, right up, move.
    for (std::size_t i = 0; i < kMouseEvents; ++i)
        gHooks.mouseTexts[i] = formatToText(inputAt(inputs, int(i)));
    gHooks.mouseOn = true;
    return gUnbound;
}

NodeRef primMouseoff(NodeRef) {
    gHooks.mouseOn = false;
    return gUnbound;
}

NodeRef primMousepos(NodeRef) {
    TurtlePoint p = lastMouseInTurtleCoordinates();
    return makeList(makeInteger(p.x), makeInteger(p.y));
}

NodeRef primKeyboardon(NodeRef inputs) {
    NodeRef second = inputAt(inputs, 1);
    // A missing second input arrives as gUnbound and selects character mode. A keyDownText left
    // from an earlier call is then ignored, as claimedKeyText reads it only in KeysDownUp mode.
    if (second == gUnbound) {
        gHooks.keyUpText = formatToText(inputAt(inputs, 0));
        gHooks.keyboardMode = EventHooks::KeyboardMode::Characters;
    } else {
        gHooks.keyDownText = formatToText(inputAt(inputs, 0));
        gHooks.keyUpText = formatToText(second);
        gHooks.keyboardMode = EventHooks::KeyboardMode::KeysDownUp;
    }
    return gUnbound;
}

NodeRef primKeyboardoff(NodeRef) {
    gHooks.keyboardMode = EventHooks::KeyboardMode::Off;
    return gUnbound;
}

NodeRef primKeyboardvalue(NodeRef) {
    return makeInteger(gHooks.lastKey);
}

NodeRef primButtonp(NodeRef) {
    return truthWord(false);
}

NodeRef primEventcheck(NodeRef) {
    host().pumpMessages();
    return gUnbound;
}

} // namespace

// ---- the queue ------------------------------------------------------------------------

void enqueueCallback(CallThing entry) {
    gCallQueue.push_back(std::move(entry));
}

void enqueueCallback(CallKind kind, std::string_view callback) {
    CallThing entry;
    entry.kind = kind;
    entry.callback = callback;
    enqueueCallback(std::move(entry));
}

void drainCallQueue() {
    // The test is repeated after each entry, so entries added by a callback run in this same call,
    // and a nested drain that has emptied the queue simply ends the loop.
    while (!gCallQueue.empty()) {
        // Moved into a local so that the running text survives a callback that adds to the queue
        // or clears it.
        CallThing entry = std::move(gCallQueue.front());
        gCallQueue.pop_front();
        runEntry(entry);
    }
}

// Entries already waiting stay queued. Since x, y and connection keep their defaults, this suits
// the two plain callback kinds; a Mouse kind would reset the recorded position to 0, 0.
void runCallbackNow(CallKind kind, std::string_view callback) {
    CallThing entry;
    entry.kind = kind;
    entry.callback = callback;
    runEntry(entry);
}

void clearCallQueue() {
    gCallQueue.clear();
}

std::size_t pendingCallbackCount() {
    return gCallQueue.size();
}

void forgetConnection(const ReceivingConnection* connection) {
    // The connection must not be null: mouse, keyboard and plain callback entries hold a null
    // connection and would all be erased.
    std::erase_if(gCallQueue, [&](const CallThing& e) { return e.connection == connection; });
}

// ---- the screen window's entry points -------------------------------------------------

void onMouseEvent(MouseEvent event, std::int32_t x, std::int32_t y) {
    // With the mouse off, the position is not recorded either, so `mousepos` keeps its last value.
    if (!gHooks.mouseOn) return;
    queueAndDrain(CallKind::Mouse, gHooks.mouseTexts[std::size_t(event)], x, y);
}

bool onKeyEvent(KeyEvent event, std::int32_t value) {
    const std::string* text = claimedKeyText(event);
    if (!text) return false;
    queueAndDrain(CallKind::Keyboard, *text, value, 0);
    return true;
}

void setScreenViewSource(ScreenViewSource source) {
    gScreenViewSource = source;
}

ScreenView currentScreenView() {
    return gScreenViewSource ? gScreenViewSource() : ScreenView{};
}

TurtlePoint lastMouseInTurtleCoordinates() {
    const ScreenView view = currentScreenView();
    // A window not set up yet may report no zoom; it shows the surface at its own size.
    double zoom = view.zoom > 0 && std::isfinite(view.zoom) ? view.zoom : 1.0;
    // Scroll is in client pixels, so it is added before the division by zoom; the origin is in
    // surface pixels and is subtracted after it. y is negated because it grows downward in the
    // window but upward for the turtle. With the default view, (600, 200) becomes (100, 300); at
    // zoom 2, x 1200 also gives 100.
    double x = (gHooks.mouseX + view.scrollX) / zoom - view.originX;
    double y = -((gHooks.mouseY + view.scrollY) / zoom - view.originY);
    return {truncateToInt32(x), truncateToInt32(y)};
}

void freeEventHooks() {
    // Waiting queue entries and the installed view source are left alone.
    gHooks = EventHooks{};
}

void registerEventPrimitives() {
    gClearCallQueueHook = clearCallQueue;
    bindPrimitive("mouseon", primMouseon);
    bindPrimitive("mouseoff", primMouseoff);
    bindPrimitive("mousepos", primMousepos);
    bindPrimitive("keyboardon", primKeyboardon);
    bindPrimitive("keyboardoff", primKeyboardoff);
    bindPrimitive("keyboardvalue", primKeyboardvalue);
    bindPrimitive("buttonp", primButtonp);
    bindPrimitive("button?", primButtonp);
    bindPrimitive("eventcheck", primEventcheck);
}

} // namespace kestrel
