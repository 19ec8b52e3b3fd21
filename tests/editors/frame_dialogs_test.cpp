// The Set and Bitmap menus of the real frame open the dialogs, and what the dialogs
// choose runs through the commander: it shows in the history and changes the drawing.
#include "core/interpreter.h"
#include "core/run_state.h"
#include "graphics/active_area.h"
#include "graphics/label_font.h"
#include "graphics/turtle_world.h"
#include "ui/action_registry.h"
#include "ui/color_dialog.h"
#include "ui/commander_window.h"
#include "ui/desktop_host.h"
#include "ui/desktop_program.h"
#include "ui/main_frame.h"
#include "ui/menu_dialogs.h"
#include "ui/select_procedure_dialog.h"
#include "ui/size_dialog.h"
#include "ui/startup.h"
#include "ui/status_window.h"
#include "ui/user_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kestrel;

// Opens a real desktop session for each case, fires menu commands through the frame's action
// registry and checks the outcome in the history, the turtle world and the settings store. Colour,
// size and status windows let the triggering call return, so they are driven right after it. Modal
// dialogs hold that call in their own event loop, so a single-shot timer queued beforehand does
// the typing and clicking. The host and options serve the whole run, while the session is rebuilt
// between cases. Graphics state and stored settings outlast a session, so a case that changes them
// puts usable values back.
class FrameDialogsTest : public QObject {
    Q_OBJECT

  private:
    DesktopHost host_;
    ProgramOptions options_;
    // Set by init and emptied by cleanup, so frame() and history() may be called only between the
    // two.
    std::unique_ptr<DesktopSession> session_;

    MainFrame& frame() { return session_->frame(); }
    QString history() { return frame().commander()->history()->toPlainText(); }
    // Finds the button by object name. A failed QVERIFY here records the failure but returns only
    // from this helper, and the calling case carries on.
    static void click(QWidget* dialog, const char* name) {
        auto* button = dialog->findChild<QPushButton*>(name);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

  private slots:
    void initTestCase() {
        // Test mode has to be on before the program is prepared, so that standard locations
        // resolve to Qt's test directories and not to the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        prepareProgram(options_, host_);
    }
    void init() {
        session_ = std::make_unique<DesktopSession>(host_, options_);
        QVERIFY(QTest::qWaitForWindowExposed(&frame()));
        QTest::qWait(20);
        // Whatever starting up printed is dropped here, so that the contains and count checks see
        // only what the case itself ran.
        frame().commander()->clearHistory();
    }
    void cleanup() {
        // Needs the session still alive. It undoes pen colour and size only; cases that change the
        // label font, a stored setting or the turtle's visibility restore those themselves.
        runTopLevelLine("cs setpc 0 setpensize [1 1]");
        gFlags.workspaceModified = false;
        session_.reset();
    }
    void cleanupTestCase() { finishProgram(options_); }

    void penColourApplyShowsTheInstructionInTheHistory() {
        frame().actions().trigger(Command::SetPenColour);
        // The QPointer turns null when the dialog is deleted, which is how the end of the case can
        // tell that it is gone.
        QPointer<TColorDialog> dialog =
            frame().dialogs().colourDialog(MenuDialogs::ColourKind::Pen);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Pen Color"));
        frame().actions().trigger(Command::SetPenColour); // asked again: the same one
        QCOMPARE(frame().dialogs().colourDialog(MenuDialogs::ColourKind::Pen), dialog.data());

        QTest::mouseClick(dialog->swatch(4), Qt::LeftButton);
        // Apply runs the instruction and leaves the dialog open, so the colour bars can still be
        // moved afterwards.
        click(dialog, "apply");
        QVERIFY(history().contains("SETPENCOLOR [255 0 0]"));
        QCOMPARE(graphics::turtleWorld().currentPen().colour(), (graphics::Rgb{255, 0, 0}));

        // Bar 1 is the green part: with red left at 255 by the swatch, 128 here turns [255 0 0]
        // into [255 128 0].
        dialog->bar(1)->setValue(128);
        click(dialog, "ok");
        QVERIFY(history().contains("SETPENCOLOR [255 128 0]"));
        // The dialog is not necessarily deleted inside the click, so this polls while events run.
        // After that the lookup must give null and not a dangling pointer.
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!frame().dialogs().colourDialog(MenuDialogs::ColourKind::Pen));
    }

    void screenColourAndPenSizeRunTheirInstructions() {
        frame().actions().trigger(Command::SetScreenColour);
        TColorDialog* screen = frame().dialogs().colourDialog(MenuDialogs::ColourKind::Screen);
        QVERIFY(screen);
        QTest::mouseClick(screen->swatch(2), Qt::LeftButton);
        click(screen, "ok");
        QCOMPARE(graphics::turtleWorld().surface().screenColour().rgb, (graphics::Rgb{0, 255, 0}));

        frame().actions().trigger(Command::SetPenSize);
        TSizeDialog* size = frame().dialogs().sizeDialog();
        QVERIFY(size);
        QTest::mouseClick(size->swatch(5), Qt::LeftButton);
        click(size, "ok");
        // The line break in the expected text makes this stricter than two separate checks: both
        // instructions must stand in this order with nothing between them.
        QVERIFY(history().contains("SETSCREENCOLOR [0 255 0]\nSETPENSIZE 8"));
        QCOMPARE(graphics::turtleWorld().currentPen().width, 8);
    }

    void activeAreaDialogSetsTheArea() {
        // Must be queued before the trigger, which does not return until the dialog closes; the
        // timer then fires inside the dialog's own event loop.
        QTimer::singleShot(50, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            modal->findChild<QLineEdit*>("xlow")->setText("-100");
            modal->findChild<QLineEdit*>("steps")->setText("40");
            click(modal, "ok");
        });
        frame().actions().trigger(Command::BitmapActiveArea);
        QCOMPARE(graphics::activeArea().xLow, -100);
        QCOMPARE(graphics::activeArea().stepsPerInch, 40);
        // The 1000 by 1000 size only feeds the defaults. With that width the default xLow would be
        // -500, so reading -100 shows that the value came from the store.
        const StoredActiveArea stored = readActiveArea(UserSettings::forUser(), 1000, 1000);
        QCOMPARE(stored.xLow, -100);
        QCOMPARE(stored.stepsPerInch, 40);
        // A scale of 0 or less is taken, as one step per inch.
        QTimer::singleShot(50, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            modal->findChild<QLineEdit*>("steps")->setText("-3");
            click(modal, "ok");
        });
        frame().actions().trigger(Command::BitmapActiveArea);
        QCOMPARE(graphics::activeArea().stepsPerInch, 1);
        QCOMPARE(readActiveArea(UserSettings::forUser(), 1000, 1000).stepsPerInch, 1);
        // The stored area would be every later frame's: the whole surface again.
        const graphics::Surface& surface = graphics::turtleWorld().surface();
        // Two things need restoring: the stored area, written here, and the one in use, reset
        // below.
        writeActiveArea(UserSettings::forUser(),
                        defaultActiveArea(surface.width(), surface.height()));
        graphics::resetActiveArea();
    }

    // The chosen font goes in as typed: the face in brackets, then twelve numbers.
    void labelFontRunsSetlabelfontWithTheChosenFont() {
        QTimer::singleShot(50, [] {
            auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            QFont chosen("Liberation Sans", 15);
            chosen.setBold(true);
            chooser->setCurrentFont(chosen);
            chooser->accept();
        });
        frame().actions().trigger(Command::SetLabelFont);
        // The height is negative and in pixels: 15 points at 96 dots per inch are 15 * 96 / 72 =
        // 20, hence -20. Bold becomes weight 700.
        const QString line = "SETLABELFONT [[Liberation Sans] -20 0 0 700 0 0 0 0 0 0 0 0]";
        QVERIFY2(history().contains(line), qPrintable(history()));
        QCOMPARE(QString::fromStdString(graphics::labelFont().face), QString("Liberation Sans"));
        QCOMPARE(graphics::labelFont().weight, 700);
        QTimer::singleShot(50, [] { QApplication::activeModalWidget()->close(); });
        frame().actions().trigger(Command::SetLabelFont); // cancelled: nothing runs
        // The one match is the line from the accepted dialog, so a cancelled one must not add even
        // an unchanged instruction.
        QCOMPARE(history().count("SETLABELFONT"), 1);
        // cleanup leaves the label font alone, so later cases would otherwise start with the bold
        // one.
        runTopLevelLine("setlabelfont [[Arial] 24 0 0 400 0 0 0 0 0 0 0 0]");
    }

    // Stored, used by the input line and the history, and by the next commander.
    void commanderFontIsChosenStoredAndUsed() {
        // Kept so that the last line can write it back; the store outlives this session.
        const LogicalFont before = UserSettings::forUser().readFont("CommanderFont");
        QCOMPARE(before.faceName, QString("Courier"));
        QCOMPARE(frame().commander()->input()->font().pixelSize(), 13);
        QTimer::singleShot(50, [] {
            auto* chooser = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            chooser->setCurrentFont(QFont("Liberation Mono", 12));
            chooser->accept();
        });
        frame().actions().trigger(Command::SetCommanderFont);
        const LogicalFont stored = UserSettings::forUser().readFont("CommanderFont");
        QCOMPARE(stored.faceName, QString("Liberation Mono"));
        // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels, stored as -16 and seen as
        // pixel size 16 in the history below.
        QCOMPARE(stored.height, -16);
        QCOMPARE(stored.weight, 400);
        CommanderWindow& commander = *frame().commander();
        QCOMPARE(commander.input()->font().family(), QString("Liberation Mono"));
        QCOMPARE(commander.history()->font().pixelSize(), 16);
        QVERIFY(commander.input()->height() >= QFontMetrics(commander.input()->font()).height());
        runTopLevelLine("textscreen");
        // Asks the frame for its commander again and does not use the reference above, since
        // changing the screen mode may have replaced that window.
        QTRY_COMPARE(frame().commander()->input()->font().family(), QString("Liberation Mono"));
        runTopLevelLine("splitscreen");
        UserSettings::forUser().writeFont("CommanderFont", before);
    }

    void printerSetupWorksOnThePrinterThatPrints() {
        QTimer::singleShot(50, [this] {
            auto* setup = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            // Compares addresses: the dialog has to work on the very printer object the frame's
            // dialogs hold, as settings made on another would not reach it.
            QCOMPARE(setup->printer(), &frame().dialogs().printer());
            setup->reject();
        });
        QVERIFY(frame().actions().action(Command::BitmapPrinterSetup)->isEnabled());
        frame().actions().trigger(Command::BitmapPrinterSetup);
    }

    void statusWindowFollowsWhatTheLinesChange() {
        CommanderWindow& commander = *frame().commander();
        commander.executeLine("status");
        QPointer<CStatusWindow> status = frame().statusWindow();
        QVERIFY(status && status->isVisible());
        commander.executeLine("status"); // open already: still the one window
        QCOMPARE(frame().statusWindow(), status.data());
        // Looks a readout up by object name at each call, so it gives the current text. It may be
        // used only while the status window exists.
        const auto value = [&](const char* name) {
            return status->findChild<QLabel*>(name)->text();
        };
        QCOMPARE(value("contact"), QString("Down"));
        QCOMPARE(value("palette"), QString("N/A"));
        commander.executeLine("rt 30 pu setpc [1 2 3] setpensize [5 5] ht");
        // Compared at once, without polling: the window must be up to date by the time executeLine
        // returns.
        QCOMPARE(value("heading"), QString("30.00"));
        QCOMPARE(value("contact"), QString("Up"));
        QCOMPARE(value("penColour"), QString("1,2,3"));
        QCOMPARE(value("width"), QString("5"));
        QCOMPARE(value("visibility"), QString("Hidden"));
        commander.executeLine("pd setheading 0 fd 50");
        // Heading 0 is straight up and the turtle has only turned so far, so fd 50 from the origin
        // ends at 0,50,0.
        QCOMPARE(value("position"), QString("0,50,0"));
        QVERIFY(value("memory").endsWith(" Nodes"));
        commander.executeLine("repeat 12 [fd 10 rt 30]");
        // The count does not run on from line to line: the earlier fd 50 is not in the 12, and a
        // line that only turns brings it to 0.
        QCOMPARE(value("vectors"), QString("12"));
        commander.executeLine("rt 1");
        QCOMPARE(value("vectors"), QString("0"));
        status->move(120, 140);
        commander.executeLine("nostatus");
        QTRY_VERIFY(status.isNull());
        QVERIFY(!frame().statusWindow());
        commander.executeLine("status"); // where it was
        // The first window was deleted, so its position must have been kept somewhere outside it.
        QCOMPARE(frame().statusWindow()->pos(), QPoint(120, 140));
        commander.executeLine("nostatus");
        // Shows the turtle again after the ht above, which cleanup does not undo.
        runTopLevelLine("st");
    }

    // A typed name goes in as one word whatever it holds; All lists every procedure.
    void eraseProcedureRunsEraseOnTheChosenNames() {
        runTopLevelLine("define \"sq [[] []]");
        // Logo reads odd\]name here, where the backslash makes the bracket part of the name
        // odd]name.
        runTopLevelLine("define \"odd\\]name [[] []]");
        QTimer::singleShot(50, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->windowTitle(), QString("Erase Procedure"));
            // Typed without a backslash. The dialog must add it, or the bracket would close the
            // list early and ERASE would get the wrong name.
            modal->findChild<QComboBox*>("procedures")->setEditText("odd]name");
            click(modal, "ok");
        });
        frame().actions().trigger(Command::FileErase);
        QVERIFY(history().contains("ERASE [odd\\]name]"));
        QTimer::singleShot(50, [] { click(QApplication::activeModalWidget(), "all"); });
        frame().actions().trigger(Command::FileErase);
        // Only sq is left for All to list, as the first dialog erased the other name.
        QVERIFY(history().contains("ERASE [sq]"));
        // The history only shows that the instructions were issued; the empty list shows that both
        // took effect.
        QVERIFY(procedureNames().isEmpty());
    }
};

// Supplies main with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(FrameDialogsTest)
#include "frame_dialogs_test.moc"
