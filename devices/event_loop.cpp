#include "devices/event_loop.h"

#include "devices/device_module.h"
#include "graphics/label_text.h"
#include "prims/events.h"

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

namespace kestrel::devices {

namespace {

// Receives the drain message and runs the callback queue.
class DrainTarget final : public DeviceTarget {
  public:
    bool pending = false;
    int holds = 0;
    bool deferred = false;

    void onDeviceEvent(int, long long) override {
        pending = false;
        if (holds > 0) {
            deferred = true;
            return;
        }
        drainCallQueue();
    }
};

// A function to run in the loop's next turn.
class LaterStep final : public DeviceTarget {
  public:
    LaterStep(void (*step)(void*), void* context) : step_(step), context_(context) {}
    void onDeviceEvent(int, long long) override {
        auto step = step_;
        auto context = context_;
        delete this;
        step(context);
    }

  private:
    void (*step_)(void*);
    void* context_;
};

DrainTarget gDrainTarget;
const KestrelDeviceBackend* gLoop = nullptr;
std::chrono::steady_clock::time_point gLastPump;

} // namespace

bool ensureEventLoop() {
    if (gLoop) return true;
    const KestrelDeviceBackend* backend = deviceBackend();
    if (!backend) return false;
    // The media backend built on the system's streaming framework crashes where parts of
    // that framework are missing; the self-contained one is chosen unless the user chose.
    if (!std::getenv("QT_MEDIA_BACKEND")) setenv("QT_MEDIA_BACKEND", "ffmpeg", 1);
    // The application object that label fonts can use as well, else a plain one.
    graphics::makeTextApplication();
    backend->startLoop();
    // The application object takes the user's locale, also in the middle of a line; the
    // interpreter reads and writes numbers with a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    gLoop = backend;
    return true;
}

bool eventLoopStarted() {
    return gLoop != nullptr;
}

int runEventLoop() {
    return gLoop ? gLoop->runLoop() : 0;
}

void quitEventLoop(int status) {
    if (gLoop) gLoop->quitLoop(status);
}

void runLater(void (*step)(void*), void* context) {
    if (!ensureEventLoop()) return;
    gLoop->post(targetOf(*new LaterStep(step, context)));
}

void pumpDeviceEvents() {
    if (!gLoop) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - gLastPump < std::chrono::milliseconds(1)) return;
    gLastPump = now;
    gLoop->processEvents();
}

void postDrain() {
    if (!ensureEventLoop() || gDrainTarget.pending) return;
    gDrainTarget.pending = true;
    gLoop->post(targetOf(gDrainTarget));
}

DrainHold::DrainHold() {
    ++gDrainTarget.holds;
}

DrainHold::~DrainHold() {
    if (--gDrainTarget.holds > 0 || !gDrainTarget.deferred) return;
    gDrainTarget.deferred = false;
    postDrain();
}

struct ReadableWatch::Target final : DeviceTarget {
    void (*onReadable)(void*);
    void* context;
    Target(void (*f)(void*), void* c) : onReadable(f), context(c) {}
    void onDeviceEvent(int, long long) override { onReadable(context); }
};

ReadableWatch::ReadableWatch(int fd, void (*onReadable)(void*), void* context)
    : target_(new Target(onReadable, context)),
      watch_(gLoop->watchReadable(fd, targetOf(*target_))) {}

ReadableWatch::~ReadableWatch() {
    gLoop->freeWatch(watch_);
    delete target_;
}

void ReadableWatch::setEnabled(bool on) {
    gLoop->setWatching(watch_, on ? 1 : 0);
}

bool runEventsFor(int milliseconds, bool (*done)(void*), void* context) {
    if (!ensureEventLoop()) return done(context);
    const auto start = std::chrono::steady_clock::now();
    while (!done(context)) {
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
            return false;
        gLoop->processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace kestrel::devices
