// Logo-built windows, dialogs and controls against the real Qt widgets on the offscreen
// platform: the test types Logo lines, clicks and drags the widgets the program made, and
// reads back what the program printed.
#include "core/host.h"
#include "core/interpreter.h"
#include "devices/device_primitives.h"
#include "devices/logo_windows.h"
#include "graphics/graphics_primitives.h"
#include "prims/events.h"
#include "prims/primitives.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <string>

namespace kestrel {
namespace {

// Stands in for the user interface of the interpreter: what a program prints gathers in output,
// which run() empties and returns. Qt events are handled whenever the interpreter pumps messages,
// so timers and clicks can take effect while Logo code runs.
class RecordingHost final : public Host {
  public:
    std::string output;
    void writeCommander(std::string_view text) override { output += text; }
    bool readConsoleLine(ConsoleMode, std::string_view, std::string&) override { return false; }
    void pumpMessages() override { QCoreApplication::processEvents(); }
    // Boxes the interpreter shows through the host become text, "caption: text". The ready-made
    // boxes of the Logo program do not come this way; they are real dialogs that whenModal()
    // answers.
    void showMessageBox(std::string_view caption, std::string_view text) override {
        output += std::string(caption) + ": " + std::string(text) + "\n";
    }
    bool confirmStep(std::string_view, std::string_view) override { return true; }
    void requestHalt() override {}
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    [[noreturn]] void exitProgram(int) override { std::abort(); }
};

// One host serves the whole test class, so its output survives from one step to the next until
// somebody clears it.
RecordingHost gHost;

// Runs the lines and answers what they printed.
std::string run(std::initializer_list<const char*> lines) {
    // Clearing first makes the result cover these lines alone. The lines run one by one, and an
    // error in one does not keep the next from running, which is why some tests expect two error
    // lines from one call.
    gHost.output.clear();
    for (const char* line : lines)
        runTopLevelLine(line);
    // Widgets released with deleteLater() wait for an event loop, and none runs between test
    // steps. Sending the deferred deletes here makes them really gone on return, so tests can
    // check a QPointer right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gHost.output;
}

// Hidden windows are passed over, so a window that was closed but still exists does not count as
// found. Gives null if there is no match.
QWidget* windowTitled(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == title && widget->isVisible()) return widget;
    return nullptr;
}

// Acts on the modal dialog once it runs (the setup runs, and lets events run, before).
void whenModal(std::function<void(QWidget*)> act) {
    // Must be called before the line that opens the dialog, because that line blocks until the
    // dialog closes. The timer fires inside whichever loop handles events then; if no dialog is up
    // yet, it arms itself again for another 10 ms. The action is captured by value because this
    // function has returned by that time.
    QTimer::singleShot(10, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            whenModal(act);
    });
}

} // namespace

// The private slots are run by Qt Test as separate tests sharing one interpreter and one host.
// Most type Logo lines with run(), act on the widget as a user would and compare the printed text.
// They reuse names such as w1, which works because cleanup() removes the windows after each test.
class LogoWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests. The host is set and the primitives are registered before the
    // interpreter starts.
    void initTestCase() {
        setHost(&gHost);
        registerPrimitiveLibraries();
        registerGraphicsPrimitives();
        registerDevicePrimitives();
        devices::registerLogoWindowPrimitives();
        initInterpreter({});
    }
    // Runs after each test, also a failed one. It removes the Logo windows, carries out the
    // pending widget deletes, and drops the screen window, which in one test is a local widget
    // that no longer exists by now.
    void cleanup() {
        devices::clearDialogList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        devices::setScreenWindowForControls(nullptr);
    }
    void cleanupTestCase() {
        devices::finishLogoWindows();
        finishDevices();
        shutdownInterpreter();
    }

    void clickingAButtonRunsItsInstruction() {
        run({"windowcreate \"main \"w1 \"Test 10 10 100 80 []",
             "buttoncreate \"w1 \"b1 \"OK 10 10 40 14 [print \"clicked]"});
        QWidget* window = windowTitled("Test");
        QVERIFY(window);
        auto* button = window->findChild<QPushButton*>();
        QVERIFY(button);
        QCOMPARE(button->text(), QString("OK"));
        // The click does not go through run(), so the output has to be cleared by hand to hold the
        // callback's text alone.
        gHost.output.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(gHost.output, std::string("clicked\n"));
        QCOMPARE(run({"buttonupdate \"b1 \"Go"}), std::string());
        // The same widget pointer is read again: an update changes the existing button and does
        // not replace it.
        QCOMPARE(button->text(), QString("Go"));
        QCOMPARE(run({"buttonenable \"b1 \"false"}), std::string());
        QVERIFY(!button->isEnabled());
    }

    // A name is taken across all kinds; a name of another kind does not exist for a
    // primitive of this kind; a group must exist before its members.
    void namesKindsAndGroupsGiveTheirErrors() {
        run({"windowcreate \"main \"w1 \"Test 10 10 100 80 []",
             "buttoncreate \"w1 \"b1 \"OK 10 10 40 14 []"});
        QCOMPARE(run({"buttoncreate \"w1 \"b1 \"OK 10 10 40 14 []"}),
                 std::string("Already exists\n"));
        // w1 is taken by a window, which is enough to refuse it to a static.
        QCOMPARE(run({"staticcreate \"w1 \"w1 \"text 0 0 10 10"}), std::string("Already exists\n"));
        QCOMPARE(run({"staticupdate \"b1 \"x"}), std::string("Does not exist\n"));
        QCOMPARE(run({"radiobuttoncreate \"w1 \"nogroup \"r1 \"A 0 0 10 10"}),
                 std::string("Does not exist\n"));
        // The same mistake seen by a program: catch keeps the message from being printed, and the
        // first member of error is the code 1002.
        QCOMPARE(run({"catch \"error [radiobuttoncreate \"w1 \"nogroup \"r1 \"A 0 0 10 10] "
                      "print first error"}),
                 std::string("1002\n"));
        // The first 19 characters are the primitive's name, a space and "doesn'", so the rest of
        // the message is left open.
        QCOMPARE(run({"buttoncreate \"w1 \"b2 \"OK 10 10 -4 14 []"}).substr(0, 19),
                 std::string("buttoncreate doesn'"));
        // Every input is read before the name or the group is looked at.
        const std::pair<const char*, const char*> badInputFirst[] = {
            {"buttoncreate \"w1 \"b1 \"OK 10 10 -4 14 []", "buttoncreate doesn't like -4"},
            {"windowcreate \"main \"w1 \"T 0 0 10 -1 []", "windowcreate doesn't like -1"},
            {"radiobuttoncreate \"w1 \"nogroup \"r1 \"A 0 1.5 10 10",
             "radiobuttoncreate doesn't like 1.5"},
            {"checkboxcreate \"w1 \"nogroup \"b1 \"A 0 0 10 10", "Does not exist"},
        };
        // The first three lines have a bad number as well as a taken name or a missing group, and
        // the number is reported. In the last one the numbers are good, b1 is taken and the group
        // is missing: "Does not exist" shows that the group is looked at before the name.
        for (const auto& [line, error] : badInputFirst)
            QCOMPARE(run({line}).substr(0, std::string(error).size()), std::string(error));
    }

    void aListBoxKeepsItsItemsSortedAndReportsTheSelection() {
        run({"windowcreate \"main \"w1 \"Lists 0 0 100 100 []",
             "listboxcreate \"w1 \"l1 10 10 60 60"});
        // With no items there is no selection, which reads as the empty list and not as an error.
        QCOMPARE(run({"show listboxgetselect \"l1"}), std::string("[]\n"));
        run({"listboxaddstring \"l1 \"pear", "listboxaddstring \"l1 [big Apple]",
             "listboxaddstring \"l1 \"cherry"});
        auto* list = windowTitled("Lists")->findChild<QListWidget*>();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("big Apple"));
        QCOMPARE(list->item(2)->text(), QString("pear"));
        // Nothing was selected by hand. Although pear was added first, the selection is the item
        // now at the top.
        QCOMPARE(run({"show listboxgetselect \"l1"}), std::string("[big Apple]\n"));
        list->setCurrentRow(2);
        QCOMPARE(run({"show listboxgetselect \"l1"}), std::string("[pear]\n"));
        // Indexes count from 0, so the first call removes "big Apple". Index 99 is past the end
        // and removes nothing: the count goes from 3 to 2.
        run({"listboxdeletestring \"l1 0", "listboxdeletestring \"l1 99"});
        QCOMPARE(list->count(), 2);
        // pear was selected before the deletion; afterwards the selection is back on the first
        // item, cherry.
        QCOMPARE(run({"show listboxgetselect \"l1"}), std::string("[cherry]\n"));
    }

    void aComboBoxTakesItemsAndAnEditText() {
        run({"windowcreate \"main \"w1 \"Combo 0 0 100 100 []",
             "comboboxcreate \"w1 \"c1 10 10 60 60", "comboboxaddstring \"c1 \"two",
             "comboboxaddstring \"c1 \"one"});
        // "one" was added last but is item 0, and the edit line shows item 0.
        QCOMPARE(run({"show comboboxgettext \"c1"}), std::string("[one]\n"));
        run({"comboboxsettext \"c1 [typed words]"});
        QCOMPARE(run({"show comboboxgettext \"c1"}), std::string("[typed words]\n"));
        // The typed words were edit text and not an item, so item 0 is still "one". Removing it
        // leaves "two", which replaces the typed words.
        run({"comboboxdeletestring \"c1 0"});
        QCOMPARE(run({"show comboboxgettext \"c1"}), std::string("[two]\n"));
    }

    // The range may start below zero: the control's own range starts at 0 and the
    // offset maps it back. Every change of position runs the callback.
    void aScrollBarKeepsPositionAndRange() {
        run({"windowcreate \"main \"w1 \"Bars 0 0 100 100 []",
             "scrollbarcreate \"w1 \"s1 10 40 80 10 [print scrollbarget \"s1]"});
        auto* bar = windowTitled("Bars")->findChild<QScrollBar*>();
        // The shape decides the direction: 80 by 10 lies flat, and the 10 by 80 bar further down
        // stands upright.
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->maximum(), 100);
        // The lower end of -10 becomes the offset: the control runs from 0 to 10 - (-10) = 20, and
        // position 0 is stored as 0 - (-10) = 10. Range and position are both set, yet the
        // callback prints once.
        QCOMPARE(run({"scrollbarset \"s1 -10 10 0"}), std::string("0\n"));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 20);
        QCOMPARE(bar->value(), 10);
        QCOMPARE(run({"print scrollbarget \"s1"}), std::string("0\n"));
        gHost.output.clear();
        // One step takes the control from 10 to 11, which the callback reads as 11 - 10 = 1.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(gHost.output, std::string("1\n"));
        // This range does not start below zero, so it is used without an offset and the minimum is
        // really 5. The first 20 comes from the callback, the second from the print line.
        QCOMPARE(run({"scrollbarset \"s1 5 50 20", "print scrollbarget \"s1"}),
                 std::string("20\n20\n"));
        QCOMPARE(bar->minimum(), 5);
        QCOMPARE(run({"scrollbarcreate \"w1 \"s2 0 0 10 80 []"}), std::string());
        QCOMPARE(windowTitled("Bars")->findChildren<QScrollBar*>().last()->orientation(),
                 Qt::Vertical);
    }

    void radioButtonsAndCheckBoxesAreSetAndRead() {
        run({"windowcreate \"main \"w1 \"Choices 0 0 120 100 []",
             "groupboxcreate \"w1 \"g1 0 0 100 80",
             "radiobuttoncreate \"w1 \"g1 \"r1 \"One 5 10 40 10",
             "radiobuttoncreate \"w1 \"g1 \"r2 \"Two 5 25 40 10",
             "checkboxcreate \"w1 \"g1 \"c1 \"Three 5 40 40 10"});
        QCOMPARE(run({"show list radiobuttonget \"r1 radiobuttonget \"r2"}),
                 std::string("[false false]\n"));
        // Both buttons name the group g1, so choosing r2 takes the choice away from r1.
        QCOMPARE(run({"radiobuttonset \"r1 \"true", "radiobuttonset \"r2 \"true",
                      "show list radiobuttonget \"r1 radiobuttonget \"r2"}),
                 std::string("[false true]\n"));
        // Qt by itself refuses to uncheck the chosen button of an exclusive group. Here setting it
        // to false has to leave the group with no choice.
        QCOMPARE(run({"radiobuttonset \"r2 \"false", "show radiobuttonget \"r2"}),
                 std::string("false\n"));
        QCOMPARE(run({"checkboxset \"c1 \"true", "show checkboxget \"c1",
                      "checkboxset \"c1 \"false", "show checkboxget \"c1"}),
                 std::string("true\nfalse\n"));
        // The box was last set to false, so one click makes it true. Asking for it as a radio
        // button then fails, since c1 is of another kind.
        auto* check = windowTitled("Choices")->findChild<QCheckBox*>();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(run({"show checkboxget \"c1", "show radiobuttonget \"c1"}),
                 std::string("true\nDoes not exist\n"));
    }

    // dialogcreate returns only when the dialog closes; here its own button closes it.
    void aModalDialogClosedByItsOwnButton() {
        QString title;
        // The title is stored in a local that outlives the dialog, because run() returns after the
        // dialog has closed. It is compared later, outside the callback.
        whenModal([&title](QWidget* dialog) {
            title = dialog->windowTitle();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        // The setup list makes the button before the dialog waits for input. "closing" ahead of
        // "returned" shows that dialogcreate was still blocking during the click, and debugwindows
        // adds nothing because no window is left.
        QCOMPARE(run({"dialogcreate \"main \"d1 \"Ask 0 0 100 60 [buttoncreate \"d1 \"close "
                      "\"Close 10 10 40 14 [print \"closing dialogdelete \"d1]] print \"returned",
                      "(debugwindows)"}),
                 std::string("closing\nreturned\n"));
        QCOMPARE(title, QString("Ask"));
        // The button's name went away together with its dialog.
        QCOMPARE(run({"buttonenable \"close \"true"}), std::string("Does not exist\n"));
    }

    void deletingAWindowDeletesWhatIsInIt() {
        run({"windowcreate \"main \"w1 \"Outer 0 0 100 100 []",
             "buttoncreate \"w1 \"b1 \"OK 10 10 40 14 []",
             "scrollbarcreate \"w1 \"s1 10 40 80 10 []",
             "windowcreate \"w1 \"w2 \"Inner 0 0 50 50 [staticcreate \"w2 \"t1 \"hi 0 0 20 10]",
             "windowcreate \"main \"w3 \"Other 0 0 50 50 []"});
        // The listing follows the nesting: members of a window are indented by two spaces and
        // members of an inner window by three. Within a window they stand in the order they were
        // made.
        QCOMPARE(run({"(debugwindows)"}),
                 std::string("Window w1\n  Button b1\n  ScrollBar s1\n  Window w2\n   Static t1\n"
                             "Window w3\n"));
        // The QPointer is taken before the deletion and turns null when the widget is destroyed,
        // which a plain pointer could not show.
        QPointer<QWidget> outer = windowTitled("Outer");
        // The two errors cover both depths: b1 sat in the deleted window itself, t1 in the window
        // inside it.
        QCOMPARE(run({"windowdelete \"w1", "buttonenable \"b1 \"true", "(debugwindows \"t1)"}),
                 std::string("Does not exist\nDoes not exist\n"));
        QVERIFY(outer.isNull());
        // The names are free again, and the new window starts with none of the old members.
        QCOMPARE(run({"windowcreate \"main \"w1 \"Again 0 0 100 100 []",
                      "buttoncreate \"w1 \"b1 \"OK 10 10 40 14 []", "(debugwindows \"w1)"}),
                 std::string("Window w1\n  Button b1\n"));
        // A name that names no window removes everything made on the screen.
        QCOMPARE(run({"windowdelete \"everything", "(debugwindows)"}), std::string());
    }

    // Without a screen window a control needs a Logo window; with one it sits on it at
    // turtle coordinates, and the screen hears that it holds controls.
    void controlsDirectlyOnTheScreenWindow() {
        QCOMPARE(
            run({"buttoncreate \"nowhere \"b1 \"OK 0 0 40 20 []"}),
            std::string("Windows: There is no screen window to hold the control\nStopping...\n"));
        QWidget screen;
        screen.resize(1000, 1000);
        // Static, so that the lambda can use it without a capture and it stays valid after this
        // test returns.
        static bool heard = false;
        devices::setScreenWindowForControls(&screen, [](bool holds) { heard = holds; });
        run({"buttoncreate \"nowhere \"b1 \"OK 100 50 40 20 []"});
        auto* button = screen.findChild<QPushButton*>();
        QVERIFY(button);
        // Turtle coordinates have their origin in the middle of the 1000 by 1000 screen and y
        // grows upward: x = 500 + 100 = 600 and y = 500 - 50 = 450. The size is taken as it is, in
        // pixels.
        QCOMPARE(button->geometry(), QRect(600, 450, 40, 20));
        QVERIFY(heard && devices::screenHoldsControls());
        // Removing the last control must be reported too, so that both the callback and the query
        // go back to false.
        run({"buttondelete \"b1"});
        QVERIFY(!heard && !devices::screenHoldsControls());
    }

    void manyControlsInOneWindow() {
        run({"windowcreate \"main \"w1 \"Many 0 0 200 200 []",
             "repeat 10000 [staticcreate \"w1 word \"s repcount \"x 0 0 10 10]"});
        // word joins s and the repeat count, so the names run from s1 to s10000.
        QCOMPARE(windowTitled("Many")->findChildren<QLabel*>().size(), 10000);
        // One error for three lines: s9999 is found, s5000 can be deleted, and only the update
        // after that fails.
        QCOMPARE(
            run({"staticupdate \"s9999 \"y", "staticdelete \"s5000", "staticupdate \"s5000 \"y"}),
            std::string("Does not exist\n"));
        QCOMPARE(run({"windowdelete \"w1", "staticupdate \"s1 \"y"}),
                 std::string("Does not exist\n"));
    }

    void aControlDeletedFromItsOwnCallback() {
        run({"windowcreate \"main \"w1 \"Self 0 0 100 100 []",
             "buttoncreate \"w1 \"b1 \"Bye 10 10 40 14 [buttondelete \"b1 print \"gone]",
             "scrollbarcreate \"w1 \"s1 10 40 80 10 [scrollbardelete \"s1 print \"bar]"});
        QWidget* window = windowTitled("Self");
        // QPointers, because both widgets are destroyed during the test and the last check asks
        // whether they are.
        QPointer<QPushButton> button = window->findChild<QPushButton*>();
        QPointer<QScrollBar> bar = window->findChild<QScrollBar*>();
        gHost.output.clear();
        // Each callback deletes its own control and then prints, so the instruction list has to
        // survive the removal of the control that held it.
        QTest::mouseClick(button, Qt::LeftButton);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The click and the step did not go through run(), so the deferred deletes are sent by
        // hand before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gHost.output, std::string("gone\nbar\n"));
        QVERIFY(button.isNull() && bar.isNull());
        QCOMPARE(run({"buttoncreate \"w1 \"b1 \"Again 10 10 40 14 []"}), std::string());
        // A window deletes itself in its own setup.
        QCOMPARE(run({"windowcreate \"main \"w2 \"Gone 0 0 50 50 [windowdelete \"w2]",
                      "(debugwindows \"w2)"}),
                 std::string("Does not exist\n"));
        QVERIFY(!windowTitled("Gone"));
    }

    // The dialog's button deletes the window the dialog was made in, dialog and all.
    void aWindowClosedWhileItsDialogRuns() {
        run({"windowcreate \"main \"w1 \"Owner 0 0 100 100 []"});
        whenModal([](QWidget* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        // Deleting w1 from inside the dialog must end the dialog's wait as well, or "back" would
        // never be printed. The empty listing shows that neither window is left.
        QCOMPARE(run({"dialogcreate \"w1 \"d1 \"Inside 0 0 60 40 [buttoncreate \"d1 \"b \"X 0 0 "
                      "20 10 [windowdelete \"w1]] print \"back",
                      "(debugwindows)"}),
                 std::string("back\n"));
        QVERIFY(!windowTitled("Owner"));
    }

    // The ready-made boxes are modal dialogs here: the test answers them as a user would.
    void theReadyMadeBoxesAreDialogs() {
        whenModal([](QWidget* box) {
            QCOMPARE(box->windowTitle(), QString("Quiz"));
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == "Yes") button->click();
        });
        QCOMPARE(run({"print yesnobox \"Quiz [Round?]"}), std::string("true\n"));
        whenModal([](QWidget* box) {
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == "Cancel") button->click();
        });
        // Cancel stops the program rather than returning a value, so the print on the same line is
        // not reached.
        QCOMPARE(run({"messagebox \"Quiz [Ready?] print \"unreached"}),
                 std::string("Stopping...\n"));
        whenModal([](QWidget* box) {
            // Row 1 counts from 0 and is "green"; selectbox counts from 1 and gives 2.
            box->findChild<QListWidget*>()->setCurrentRow(1);
            static_cast<QDialog*>(box)->accept();
        });
        QCOMPARE(run({"print selectbox \"Pick [red green blue]"}), std::string("2\n"));
        whenModal([](QWidget* box) {
            // The answer is read as Logo text, so the typed brackets become a list inside the
            // answer, and show adds the outer pair.
            QTest::keyClicks(box->findChild<QLineEdit*>(), "Ann [cat]");
            static_cast<QDialog*>(box)->accept();
        });
        QCOMPARE(run({"show questionbox \"Name [Who?]"}), std::string("[Ann [cat]]\n"));
    }

    // Names are cut to 255 characters, so two that agree that far are one name.
    void aNameOf300Characters() {
        // Both names are 255 + 45 = 300 characters long and differ from character 256 on, so the
        // second is refused as taken. The listing shows the name as it was kept, without the tail.
        const std::string head(255, 'n');
        const std::string first =
            "windowcreate \"main \"" + head + std::string(45, 'a') + " \"T 0 0 9 9 []";
        const std::string second =
            "windowcreate \"main \"" + head + std::string(45, 'b') + " \"T 0 0 9 9 []";
        QCOMPARE(run({first.c_str()}), std::string());
        QCOMPARE(run({second.c_str()}), std::string("Already exists\n"));
        QCOMPARE(run({"(debugwindows)"}), "Window " + head + "\n");
    }
};

} // namespace kestrel

// Provides main() with a QApplication, which has to exist before the tests make widgets.
QTEST_MAIN(kestrel::LogoWindowsTest)
#include "logo_windows_test.moc"
