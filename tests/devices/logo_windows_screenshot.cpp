// A Logo-built window with one control of each kind, on a real (virtual) display: the
// screen is captured, kept as a PNG in the build tree and checked by pixel probes. Run
// under xvfb-run; the file name to write is the one argument.
#include "core/host.h"
#include "core/interpreter.h"
#include "devices/device_primitives.h"
#include "devices/logo_windows.h"
#include "graphics/graphics_primitives.h"
#include "prims/primitives.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrel {
namespace {

// Host that lets the Logo program run unattended: printed text and message boxes collect in
// output, where main compares them, and console reads report failure at once instead of waiting.
class QuietHost final : public Host {
  public:
    std::string output;
    void writeCommander(std::string_view text) override { output += text; }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    void pumpMessages() override { QCoreApplication::processEvents(); }
    // A box becomes the line "caption: text" and does not block. One that nobody expected
    // therefore shows up in main's exact comparison of the output.
    void showMessageBox(std::string_view caption, std::string_view text) override {
        output += std::string(caption) + ": " + std::string(text) + "\n";
    }
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    [[noreturn]] void exitProgram(int) override { std::abort(); }
};

// Order matters: the window comes before its controls, and the group box gb before the radio
// button and check box that name it. The wrong call names w, which is a window and not a list box,
// so it should give one "Does not exist" and leave the list untouched.
const char* const kProgram[] = {
    "windowcreate \"main \"w \"Controls 0 0 240 160 []",
    "staticcreate \"w \"st [Static text] 8 8 80 10",
    "buttoncreate \"w \"bt \"Button 8 24 60 16 []",
    "listboxcreate \"w \"lb 8 48 80 60",
    "listboxaddstring \"w \"lb \"x", // a wrong call on purpose: its error is printed
    "listboxaddstring \"lb \"apple",
    "listboxaddstring \"lb \"pear",
    "comboboxcreate \"w \"cb 100 8 80 60",
    "comboboxaddstring \"cb \"one",
    "scrollbarcreate \"w \"sb 100 30 120 10 []",
    "scrollbarset \"sb 0 10 5",
    "groupboxcreate \"w \"gb 100 48 130 70",
    "radiobuttoncreate \"w \"gb \"rb [Radio] 108 60 50 10",
    "checkboxcreate \"w \"gb \"ck [Check] 108 80 50 10",
    "radiobuttonset \"rb \"true",
    "checkboxset \"ck \"true",
};

// Failed probes are counted rather than ending the run, so one run reports as many of them as it
// can; main turns the count into the exit status.
int gFailures = 0;

void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "probe failed: %s\n", what);
        ++gFailures;
    }
}

// Pixels of the rectangle (global coordinates) unlike the colour, and darker than 96.
struct Counts {
    int unlike = 0;
    int dark = 0;
};

// The background must be an opaque colour, since whole pixel values are compared, alpha included.
// The area must lie inside the image. One pixel can raise both counts: black text on light grey is
// unlike the background and also dark.
Counts countIn(const QImage& shot, const QRect& area, QRgb background) {
    Counts counts;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (pixel != background) ++counts.unlike;
            if (qGray(pixel) < 96) ++counts.dark;
        }
    return counts;
}

// The result is used directly as image coordinates, which holds while the capture starts at the
// global origin and has one image pixel per widget pixel.
QRect globalRect(QWidget* control) {
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace
} // namespace kestrel

// Sets up the interpreter, types the program, captures the screen and probes the picture. The exit
// status is 2 for a wrong argument count, 1 for a failed probe and 0 otherwise.
int main(int argc, char** argv) {
    using namespace kestrel;
    if (argc != 2) return 2;
    // Qt needs the application object before the first widget, and the program's lines create
    // widgets.
    QApplication application(argc, argv);
    QuietHost host;
    setHost(&host);
    registerPrimitiveLibraries();
    registerGraphicsPrimitives();
    registerDevicePrimitives();
    devices::registerLogoWindowPrimitives();
    initInterpreter({});
    for (const char* line : kProgram)
        runTopLevelLine(line);
    expect(host.output == "Does not exist\n", "only the wrong call printed");

    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == "Controls") window = widget;
    expect(window != nullptr, "the window is there");
    if (!window) return 1;
    // Showing and painting go through the display server, so one pass over the events is not
    // enough: 20 rounds with 20 ms of sleep give it at least 400 ms before the capture.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // Window 0 stands for the whole screen. RGB32 makes the pixels opaque, so they compare equal
    // to the palette's rgb() values.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    // Saved before the probes, so the picture is there to look at when one of them fails.
    shot.save(QString::fromLocal8Bit(argv[1]));

    const QRgb background = window->palette().color(QPalette::Window).rgb();
    const QRect frame = globalRect(window);
    // The program leaves this corner free: its lowest control ends at 48 + 70 = 118 of 160 and its
    // rightmost at 100 + 130 = 230 of 240. Four pixels inward keeps clear of the edge.
    expect(shot.pixel(frame.right() - 4, frame.bottom() - 4) == background,
           "the window's own background in its corner");
    struct Probe {
        const char* className;
        bool hasText;
    };
    const Probe probes[] = {{"QLabel", true},       {"QPushButton", true}, {"QListWidget", true},
                            {"QComboBox", true},    {"QScrollBar", false}, {"QGroupBox", false},
                            {"QRadioButton", true}, {"QCheckBox", true}};
    // The search through the children is recursive, and Qt's compound widgets have inner parts,
    // such as the scroll bars of a list. Requiring the window as direct parent keeps those from
    // being taken for the program's own controls.
    for (const Probe& probe : probes) {
        QWidget* control = nullptr;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->parentWidget() == window && child->inherits(probe.className))
                control = child;
        expect(control != nullptr, probe.className);
        if (!control) continue;
        const Counts counts = countIn(shot, globalRect(control), background);
        std::printf("%s at %d,%d %dx%d: %d unlike the background, %d dark\n", probe.className,
                    globalRect(control).x(), globalRect(control).y(), control->width(),
                    control->height(), counts.unlike, counts.dark);
        // More than 20 differing pixels show that the control was painted at all; more than 5 dark
        // ones show that its text was drawn too.
        expect(counts.unlike > 20, probe.className);
        if (probe.hasText) expect(counts.dark > 5, probe.className);
    }
    // The list's empty lower part shows the list's own base colour; the combo box keeps
    // the height of its edit line.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->inherits("QListWidget")) {
            // Two short items fill just the top rows, so a point 6 pixels above the bottom edge is
            // below them and still inside the frame.
            const QRect list = globalRect(child);
            expect(shot.pixel(list.center().x(), list.bottom() - 6) ==
                       child->palette().color(QPalette::Base).rgb(),
                   "the list box's empty part");
        }
        // The program asked for a height of 60, which the control must not take as the height of
        // its closed box.
        if (child->inherits("QComboBox"))
            expect(child->height() == child->sizeHint().height(), "the combo box's one line");
    }
    // The Logo windows go first, while the application and the interpreter they depend on still
    // exist.
    devices::finishLogoWindows();
    finishDevices();
    shutdownInterpreter();
    return gFailures == 0 ? 0 : 1;
}
