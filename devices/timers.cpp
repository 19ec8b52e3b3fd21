#include "devices/timers.h"

#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "devices/device_module.h"
#include "devices/event_loop.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kestrel::devices {

namespace {

constexpr int kLastTimer = 31;
constexpr int kLastNoYieldTimer = 16;

// A slot exists only once the event loop does, so its timer is always there.
class TimerSlot final : public DeviceTarget {
  public:
    explicit TimerSlot(int identifier)
        : identifier_(identifier), loop_(*deviceBackend()),
          timer_(loop_.newTimer(targetOf(*this))) {}
    ~TimerSlot() { loop_.freeTimer(timer_); }
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    std::string callback;

    void start(int milliseconds) { loop_.startTimer(timer_, milliseconds); }
    void stop() { loop_.stopTimer(timer_); }
    bool isActive() const { return loop_.timerActive(timer_) != 0; }

    void onDeviceEvent(int, long long) override {
        const CallKind kind =
            identifier_ <= kLastNoYieldTimer ? CallKind::NoYieldCallback : CallKind::Callback;
        enqueueCallback(kind, callback);
        postDrain();
    }

  private:
    const int identifier_;
    const KestrelDeviceBackend& loop_;
    void* timer_;
};
std::array<std::unique_ptr<TimerSlot>, kLastTimer + 1> gSlots;

TimerSlot& slotOf(int identifier) {
    std::unique_ptr<TimerSlot>& slot = gSlots[identifier];
    if (!slot) slot = std::make_unique<TimerSlot>(identifier);
    return *slot;
}

NodeRef primSettimer(NodeRef inputs) {
    const std::optional<std::int32_t> identifier =
        readIntegerInRange(inputAt(inputs, 0), 1, kLastTimer);
    if (!identifier) return gUnbound;
    const std::optional<std::int32_t> delay = readNonNegativeInteger(inputAt(inputs, 1));
    if (!delay) return gUnbound;
    if (!ensureEventLoop()) return deviceModuleMissing();
    TimerSlot& slot = slotOf(*identifier);
    slot.callback = formatToText(inputAt(inputs, 2));
    slot.start(*delay);
    return gUnbound;
}

NodeRef primCleartimer(NodeRef inputs) {
    const std::optional<std::int32_t> identifier =
        readIntegerInRange(inputAt(inputs, 0), 1, kLastTimer);
    if (!identifier) return gUnbound;
    const std::unique_ptr<TimerSlot>& slot = gSlots[*identifier];
    if (!slot || !slot->isActive()) return raiseError(ErrorKind::TimerNotFound, kNil);
    slot->stop();
    return gUnbound;
}

} // namespace

void registerTimerPrimitives() {
    bindPrimitive("settimer", primSettimer);
    bindPrimitive("cleartimer", primCleartimer);
}

void stopAllTimers() {
    for (std::unique_ptr<TimerSlot>& slot : gSlots)
        if (slot) slot->stop();
}

void freeTimerSlots() {
    for (std::unique_ptr<TimerSlot>& slot : gSlots)
        slot.reset();
}

} // namespace kestrel::devices
