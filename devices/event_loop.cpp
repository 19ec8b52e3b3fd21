#include "devices/event_loop.h"

#include "graphics/label_text.h"
#include "prims/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <chrono>

namespace kestrel::devices {

namespace {

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::registerEventType());

// Receives the drain message and runs the callback queue.
class DrainTarget final : public QObject {
  public:
    bool pending = false;
    int holds = 0;
    bool deferred = false;

  protected:
    bool event(QEvent* e) override {
        if (e->type() != kDrainEvent) return QObject::event(e);
        pending = false;
        if (holds > 0) {
            deferred = true;
            return true;
        }
        drainCallQueue();
        return true;
    }
};

DrainTarget* gDrainTarget = nullptr;
std::chrono::steady_clock::time_point gLastPump;

// The program's arguments as the application object wants them; they must outlive it.
int gArgc = 1;
char gProgramName[] = "kestrel";
char* gArgv[] = {gProgramName, nullptr};

} // namespace

void ensureEventLoop() {
    // The media backend built on the system's streaming framework crashes where parts of
    // that framework are missing; the self-contained one is chosen unless the user chose.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The application object that label fonts can use as well, else a plain one.
    if (!QCoreApplication::instance() && !graphics::makeTextApplication())
        new QCoreApplication(gArgc, gArgv);
    if (!gDrainTarget) gDrainTarget = new DrainTarget;
}

void pumpDeviceEvents() {
    if (!gDrainTarget) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - gLastPump < std::chrono::milliseconds(1)) return;
    gLastPump = now;
    QCoreApplication::processEvents();
}

void postDrain() {
    ensureEventLoop();
    if (gDrainTarget->pending) return;
    gDrainTarget->pending = true;
    QCoreApplication::postEvent(gDrainTarget, new QEvent(kDrainEvent));
}

DrainHold::DrainHold() {
    ensureEventLoop();
    ++gDrainTarget->holds;
}

DrainHold::~DrainHold() {
    if (--gDrainTarget->holds > 0 || !gDrainTarget->deferred) return;
    gDrainTarget->deferred = false;
    postDrain();
}

bool runEventsFor(int milliseconds, bool (*done)(void*), void* context) {
    ensureEventLoop();
    QElapsedTimer clock;
    clock.start();
    while (!done(context)) {
        if (clock.elapsed() >= milliseconds) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

} // namespace kestrel::devices
