#include "devices/timers.h"

#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "devices/event_loop.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::devices {

namespace {

constexpr int kLastTimer = 31;
constexpr int kLastNoYieldTimer = 16;

struct TimerSlot {
    std::string callback;
    std::unique_ptr<QTimer> timer;
};
std::array<std::unique_ptr<TimerSlot>, kLastTimer + 1> gSlots;

void fire(int identifier) {
    const CallKind kind =
        identifier <= kLastNoYieldTimer ? CallKind::NoYieldCallback : CallKind::Callback;
    enqueueCallback(kind, gSlots[identifier]->callback);
    postDrain();
}

TimerSlot& slotOf(int identifier) {
    std::unique_ptr<TimerSlot>& slot = gSlots[identifier];
    if (!slot) {
        slot = std::make_unique<TimerSlot>();
        slot->timer = std::make_unique<QTimer>();
        QObject::connect(slot->timer.get(), &QTimer::timeout, [identifier] { fire(identifier); });
    }
    return *slot;
}

NodeRef primSettimer(NodeRef inputs) {
    const std::optional<std::int32_t> identifier =
        readIntegerInRange(inputAt(inputs, 0), 1, kLastTimer);
    if (!identifier) return gUnbound;
    const std::optional<std::int32_t> delay = readNonNegativeInteger(inputAt(inputs, 1));
    if (!delay) return gUnbound;
    ensureEventLoop();
    TimerSlot& slot = slotOf(*identifier);
    slot.callback = formatToText(inputAt(inputs, 2));
    slot.timer->start(*delay);
    return gUnbound;
}

NodeRef primCleartimer(NodeRef inputs) {
    const std::optional<std::int32_t> identifier =
        readIntegerInRange(inputAt(inputs, 0), 1, kLastTimer);
    if (!identifier) return gUnbound;
    const std::unique_ptr<TimerSlot>& slot = gSlots[*identifier];
    if (!slot || !slot->timer->isActive()) return raiseError(ErrorKind::TimerNotFound, kNil);
    slot->timer->stop();
    return gUnbound;
}

} // namespace

void registerTimerPrimitives() {
    bindPrimitive("settimer", primSettimer);
    bindPrimitive("cleartimer", primCleartimer);
}

void freeTimerSlots() {
    for (std::unique_ptr<TimerSlot>& slot : gSlots)
        slot.reset();
}

} // namespace kestrel::devices
