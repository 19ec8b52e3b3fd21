#include "ui/desktop_program.h"

#include "core/run_state.h"
#include "core/texts.h"
#include "devices/logo_windows.h"
#include "prims/events.h"
#include "prims/front_end.h"
#include "ui/commander_window.h"
#include "ui/console_host.h"
#include "ui/desktop_host.h"
#include "ui/main_frame.h"
#include "ui/program_entry.h"
#include "ui/qt_text.h"
#include "ui/screen_window.h"
#include "ui/single_instance.h"
#include "ui/startup.h"
#include "ui/user_settings.h"
#include "ui/window_placement.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kestrel {

namespace {

std::string commandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += fromUtf8(argv[i]);
    }
    return text;
}

// Fit mode: the surface takes the size the window will have.
void fitSurfaceToWorkArea(ProgramOptions& options) {
    if (!options.fitMode) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = fitModeSize(options.screenWidth, options.screenHeight, workArea);
    options.screenWidth = size.width();
    options.screenHeight = size.height();
}

// --type-lines and --screenshot: types the lines into the commander one after the other,
// each once the one before has finished, and saves the main window's picture a moment
// after typing began, while a line may still be running; then the run ends.
class TestDriver {
  public:
    static constexpr int kScreenshotDelayMs = 1500;

    TestDriver(MainFrame& frame, const ProgramOptions& options) : frame_(frame), options_(options) {
        QFile file(QString::fromStdString(options.typedLinesPath));
        if (!options.typedLinesPath.empty() && file.open(QIODevice::ReadOnly))
            lines_ = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool active() const {
        return !options_.typedLinesPath.empty() || !options_.screenshotPath.empty();
    }

    void start() {
        if (!options_.screenshotPath.empty())
            QTimer::singleShot(kScreenshotDelayMs, &frame_, [this] { takeScreenshot(); });
        QTimer::singleShot(0, &frame_, [this] { typeNextLine(); });
    }

  private:
    void typeNextLine() {
        if (lines_.isEmpty()) return;
        frame_.commander()->input()->setText(lines_.takeFirst().trimmed());
        frame_.commander()->pressExecute();
        QTimer::singleShot(0, &frame_, [this] { typeNextLine(); });
    }

    void takeScreenshot() {
        frame_.screen()->flushPendingRepaint();
        frame_.grab().save(QString::fromStdString(options_.screenshotPath));
        gFlags.closing = true;
        if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
        QCoreApplication::exit(0);
    }

    MainFrame& frame_;
    const ProgramOptions& options_;
    QStringList lines_;
};

// The idle step of the event loop (see the header).
class IdleStep {
  public:
    static constexpr int kRetryMs = 50;

    IdleStep(MainFrame& frame, const ProgramOptions& options)
        : frame_(frame), steps_(options, false), driver_(frame, options) {
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &frame,
                         [this] { aboutToWait(); });
    }

  private:
    bool hasWork() const {
        return gFlags.closeRequested || !steps_.done() || pendingCallbackCount() > 0;
    }

    static bool mayRun() { return gFlags.logoBusyCount == 0 && !QApplication::activeModalWidget(); }

    // While a modal dialog is open the work waits; it is looked at again a little later
    // rather than at once, which would keep the loop from ever waiting.
    void aboutToWait() {
        if (posted_ || !hasWork()) return;
        posted_ = true;
        QTimer::singleShot(mayRun() ? 0 : kRetryMs, &frame_, [this] { run(); });
    }

    void run() {
        posted_ = false;
        if (!mayRun()) return;
        if (takeCloseRequest()) return frame_.requestClose();
        if (!steps_.done()) {
            if (steps_.runRemaining()) gFlags.closeRequested = true;
            frame_.commander()->flushConsole();
            if (steps_.done() && driver_.active()) driver_.start();
        }
        drainCallQueue();
        frame_.commander()->flushConsole();
    }

    MainFrame& frame_;
    StartupSteps steps_;
    TestDriver driver_;
    bool posted_ = false;
};

int runDesktop(int argc, char** argv, ProgramOptions options) {
    QApplication application(argc, argv);
    keepNumbersInTheCLocale();
    QApplication::setQuitOnLastWindowClosed(false);
    DesktopHost host;
    fitSurfaceToWorkArea(options);
    initTexts(); // first, so that a warning about the settings file is in the program's texts
    options.releaseStackSize = storedReleaseStackSize();
    addProgramModule({devices::registerLogoWindowPrimitives, devices::finishLogoWindows});
    prepareProgram(options, host);
    // The copy's own title: a copy of the other build has another and is left alone.
    const QString title = qtText(localise("Kestrel"));
    SingleInstance instance(singleInstanceName());
    if (options.files.empty() && instance.handedToRunningCopy(title)) {
        finishProgram(options);
        return 1;
    }
    QApplication::setApplicationDisplayName(title);
    int status = 0;
    {
        DesktopSession session(host, options);
        session.frame().onClosed = [](int closedStatus) { QCoreApplication::exit(closedStatus); };
        instance.listen([&session, &title](const QString& asked) {
            if (asked != title) return false;
            MainFrame& frame = session.frame();
            frame.showNormal();
            frame.raise();
            frame.activateWindow();
            return true;
        });
        if (options.invalid)
            host.showMessageBox(localise("Invalid Command Line"), commandLineText(argc, argv));
        status = application.exec();
    }
    if (!finishProgram(options) && status == 0) status = 1;
    return status;
}

} // namespace

struct DesktopSession::Parts {
    Parts(const ProgramOptions& options) : frame(options), idle(frame, options) {}
    MainFrame frame;
    IdleStep idle;
};

DesktopSession::DesktopSession(DesktopHost& host, const ProgramOptions& options)
    : host_(host), parts_(std::make_unique<Parts>(options)) {
    host_.setFrame(&parts_->frame);
    setWorkspaceFrontEnd(&host_);
    devices::setScreenWindowForControls(parts_->frame.screen()->viewport());
    parts_->frame.show();
}

DesktopSession::~DesktopSession() {
    devices::clearDialogList();
    devices::setScreenWindowForControls(nullptr);
    setWorkspaceFrontEnd(nullptr);
    host_.setFrame(nullptr);
}

MainFrame& DesktopSession::frame() {
    return parts_->frame;
}

int runDesktopProgram(int argc, char** argv) {
    initTexts(); // the options' messages are in the build's language
    ProgramOptions options = parseProgramOptions(argc, argv);
    if (options.console || !options.valueError.empty() || !displayAvailable())
        return runConsole(argc, argv);
    return runDesktop(argc, argv, std::move(options));
}

} // namespace kestrel
