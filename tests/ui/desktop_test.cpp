// The desktop program's windows, driven as a user would: typing into the commander,
// clicking its buttons and the screen, answering the frame's questions and file dialogs.
// Runs on the offscreen platform against the real widgets.
#include "core/interpreter.h"
#include "core/run_state.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"
#include "ui/action_registry.h"
#include "ui/commander_window.h"
#include "ui/desktop_host.h"
#include "ui/desktop_program.h"
#include "ui/file_editor_window.h"
#include "ui/main_frame.h"
#include "ui/save_before_exit_dialog.h"
#include "ui/screen_window.h"
#include "ui/startup.h"
#include "ui/user_settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kestrel;

namespace {

// Answers the next modal dialog of the kind once it is shown, polling until it is (for
// at most a few seconds, after which the test's own check fails).
template <typename Dialog>
void answerNext(std::function<void(QWidget*)> answer, const char* name = nullptr, int polls = 500) {
    // One try each 10 ms, up to 500 more, makes about 5 seconds; after that it gives up without a
    // word. Modal windows of another kind or name are left alone, so answers for different dialogs
    // can wait side by side.
    QTimer::singleShot(10, [answer, name, polls] {
        QWidget* modal = QApplication::activeModalWidget();
        if (qobject_cast<Dialog*>(modal) && modal->isVisible() &&
            (!name || modal->objectName() == name))
            answer(modal);
        else if (polls > 0) {
            answerNext<Dialog>(answer, name, polls - 1);
        }
    });
}

// Declared ahead because the lambda in answerSaveQuestion calls it.
void pressNamed(QWidget* dialog, const char* name);

// The object name is needed here: a file dialog is a QDialog too, and without the name this answer
// could be spent on it.
void answerSaveQuestion(const char* button) {
    answerNext<QDialog>([button](QWidget* dialog) { pressNamed(dialog, button); },
                        "saveBeforeExit");
}

// QVERIFY leaves a function with a plain return, so the helpers that use it have to return void.
void pressButton(QWidget* dialog, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    QVERIFY(box);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Finds the button by its object name, such as "cancel", "dontSave" or "save", and so does not
// depend on its caption.
void pressNamed(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The file dialog reads its folder in the background and may not know the file yet
// when asked; then it says so in a box, which is dismissed, and the name is given again.
void chooseFileName(QFileDialog* files, const QString& path, int triesLeft = 50) {
    // Asked again first: the dialog's box, if it shows one, waits inside accept().
    QPointer<QFileDialog> asked(files);
    // 50 tries at 50 ms each give the dialog about 2.5 seconds to learn of the file.
    if (triesLeft > 0)
        QTimer::singleShot(50, [asked, path, triesLeft] {
            QWidget* modal = QApplication::activeModalWidget();
            // The QPointer is null once the dialog is destroyed, and no modal window is left once
            // it has closed. Either way the name was taken and the retries end.
            if (!asked || !modal) return;
            // Still the active window after 50 ms, so accept() did not close it; the name is given
            // once more.
            if (modal == asked) return chooseFileName(asked, path, triesLeft - 1);
            // Only a box that belongs to this dialog is dismissed. Another modal window, such as a
            // question that follows the dialog, is left to its own answer and ends the retries.
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->parent() == asked) {
                box->done(QMessageBox::Ok);
                chooseFileName(asked, path, triesLeft - 1);
            }
        });
    // Typed as a user would: the folder, then the name in the dialog's name field.
    files->setDirectory(QFileInfo(path).absolutePath());
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(QFileInfo(path).fileName());
    else
        files->selectFile(path);
    // accept() is protected in QFileDialog, so it is called by name through the meta object.
    QMetaObject::invokeMethod(files, "accept");
}

// Takes the plain widget that answerNext hands over and starts the retries with the full count.
void chooseFileName(QWidget* dialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(files);
    chooseFileName(files, path, 50);
}

} // namespace

// Each test gets its own session and window from init(), while the host, the options and the
// interpreter's global state last for the whole run. A typed line runs to its end inside type(),
// so whatever must happen during it, a click on Halt or the answer to a dialog, is put on a timer
// first.
class DesktopTest : public QObject {
    Q_OBJECT

  private:
    DesktopHost host_;
    ProgramOptions options_;
    std::unique_ptr<DesktopSession> session_;
    // Shared by the tests that write files, each under its own name. The folder is deleted with
    // the test object.
    QTemporaryDir files_;

    MainFrame& frame() { return session_->frame(); }
    CommanderWindow& commander() { return *frame().commander(); }
    QString history() { return commander().history()->toPlainText(); }
    // Comes back when the line has finished. For a forever this means that something armed earlier
    // has to stop it.
    void type(const QString& line) {
        QTest::keyClicks(commander().input(), line);
        QTest::keyClick(commander().input(), Qt::Key_Return);
    }

  private slots:
    void initTestCase() {
        // Comes before prepareProgram() so that settings and other standard paths are looked up in
        // Qt's test folders, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        prepareProgram(options_, host_);
    }
    void init() {
        session_ = std::make_unique<DesktopSession>(host_, options_);
        QVERIFY(QTest::qWaitForWindowExposed(&frame()));
        QTest::qWait(20); // the first idle step: the start-up steps
        // Removes the start-up output, so that the tests can compare the whole history.
        commander().clearHistory();
    }
    void cleanup() {
        // Drawing, definitions and mouse callbacks live in global state, so they are undone while
        // the session is still there to run the line.
        runTopLevelLine("erase contents cs mouseoff");
        // gFlags outlives the session too. A modified flag left set would bring up the save
        // question when a later test closes its frame.
        gFlags.workspaceModified = false;
        cancelCloseRequest();
        session_.reset();
    }
    void cleanupTestCase() { finishProgram(options_); }

    void aTypedLineIsEchoedAndRunsIntoTheHistory() {
        type("print 3 + 4");
        QCOMPARE(history(), QString("print 3 + 4\n7"));
        QVERIFY(commander().input()->text().isEmpty());
        QVERIFY(commander().input()->hasFocus());
        type(""); // an empty line changes nothing
        QCOMPARE(history(), QString("print 3 + 4\n7"));
        // type writes no line end of its own, so the two outputs join into "ab" on one line.
        type("type \"a type \"b");
        QVERIFY(history().endsWith("type \"a type \"b\nab"));
    }

    void haltStopsARunningForever_data() {
        QTest::addColumn<QString>("line");
        // One body draws and the other only computes and assigns, so Halt is tried on both kinds
        // of loop.
        QTest::newRow("turtle body") << "forever [fd 1 rt 1]";
        QTest::newRow("integer make body") << "make \"n 0 forever [make \"n :n + repcount * 3]";
    }

    void haltStopsARunningForever() {
        QFETCH(QString, line);
        QElapsedTimer sinceClick;
        // The click arrives while type() is still inside the forever, so it works only if the
        // running program lets events through. The captured timer is a local that lives until
        // type() returns.
        QTimer::singleShot(200, &frame(), [&] {
            sinceClick.start();
            QTest::mouseClick(commander().button("halt"), Qt::LeftButton);
        });
        type(line);
        const qint64 stopped = sinceClick.elapsed();
        QVERIFY(history().endsWith("Stopping..."));
        // The stop must bring the busy count back to zero, or the program would still count as
        // running.
        QCOMPARE(gFlags.logoBusyCount, 0);
        // The delay is written to the log and not held to a limit.
        qInfo("halt stopped the forever %lld ms after the click", stopped);
    }

    void haltStopsTheLogoTimers() {
        type("settimer 1 20 [print \"tick]");
        // Keeps the event loop running until two ticks are shown; two, because one would not prove
        // that the timer repeats.
        QTRY_VERIFY(history().count("\ntick") >= 2);
        QTest::mouseClick(commander().button("halt"), Qt::LeftButton);
        QTest::qWait(100); // a tick queued before the click is shown by now
        const qsizetype ticks = history().count("\ntick");
        QTest::qWait(200);
        // The same count after another 200 ms shows that the timer is gone and not merely late.
        QCOMPARE(history().count("\ntick"), ticks);
        // The halt must not leave the interpreter stopped: the next line still runs.
        type("print \"still");
        QVERIFY(history().endsWith("still"));
    }

    void traceAndStepButtonsShowTheirNextAction() {
        QPushButton* trace = commander().button("trace");
        QCOMPARE(trace->text(), QString("Trace"));
        QTest::mouseClick(trace, Qt::LeftButton);
        // Both sides are checked, the interpreter's own state and the caption, which names what
        // the next click will do.
        QVERIFY(traceAll());
        QCOMPARE(trace->text(), QString("NoTrace"));
        QVERIFY(trace->isChecked());
        QTest::mouseClick(trace, Qt::LeftButton);
        QVERIFY(!traceAll());
        QTest::mouseClick(commander().button("step"), Qt::LeftButton);
        QCOMPARE(commander().button("step")->text(), QString("UnStep"));
        QTest::mouseClick(commander().button("step"), Qt::LeftButton);
        QVERIFY(!stepAll());
    }

    void statusButtonOpensAndClosesTheStatusWindow() {
        QPushButton* status = commander().button("status");
        QVERIFY(status->isEnabled());
        QCOMPARE(status->text(), QString("Status"));
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(status->text(), QString("NoStatus"));
        QTest::mouseClick(status, Qt::LeftButton);
        QTRY_COMPARE(status->text(), QString("Status")); // once the closed window is gone
    }

    void resetIsEchoedAsTyped() {
        QTest::mouseClick(commander().button("reset"), Qt::LeftButton);
        // The history was empty before the click and the command prints nothing, so its echo is
        // the whole text.
        QCOMPARE(history(), QString("CLEARSCREEN"));
    }

    void aTypingKeyOnAButtonGoesToTheInputLine() {
        // The key is sent to a button that has the focus. It must neither press the button nor get
        // lost: the letter lands in the input line and the focus follows it.
        commander().button("pause")->setFocus();
        QTest::keyClick(commander().button("pause"), Qt::Key_X, Qt::NoModifier);
        QCOMPARE(commander().input()->text(), QString("x"));
        QVERIFY(commander().input()->hasFocus());
    }

    void upArrowCopiesTheLastHistoryLine() {
        // Leaves two lines in the history, the echo and the output "last". The first Up therefore
        // copies "last", and the next one, pressed in the history, copies the echo above it.
        type("print \"last");
        QTest::keyClick(commander().input(), Qt::Key_Up);
        QCOMPARE(commander().input()->text(), QString("last"));
        QVERIFY(commander().history()->hasFocus());
        // Moving copies the caret's line; a letter typed in the history goes to the input.
        QTest::keyClick(commander().history(), Qt::Key_Up);
        QCOMPARE(commander().input()->text(), QString("print \"last"));
        QTest::keyClick(commander().history(), Qt::Key_Z);
        QCOMPARE(commander().input()->text(), QString("print \"lastz"));
        QVERIFY(commander().input()->hasFocus());
        // Down with the caret at the very end goes back to the input line.
        commander().history()->setFocus();
        commander().history()->moveCursor(QTextCursor::End);
        QTest::keyClick(commander().history(), Qt::Key_Down);
        QVERIFY(commander().input()->hasFocus());
    }

    // A double click runs the line again and echoes it at the end of the history.
    void aDoubleClickedHistoryLineRunsAgain() {
        type("print \"again");
        QPlainTextEdit* text = commander().history();
        // A new cursor on the document stands at its start, so this point is on the first line, in
        // the viewport's coordinates.
        const QPoint first = text->cursorRect(QTextCursor(text->document())).center();
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, first);
        // The repeated line is added at the end, not where it was clicked, and the input line
        // stays empty.
        QCOMPARE(history(), QString("print \"again\nagain\nprint \"again\nagain"));
        QVERIFY(commander().input()->text().isEmpty());
    }

    void theHistoryDropsItsOldestTextAtItsLimit() {
        // 100 entries of more than 1000 characters come to over 100,000, and the check below needs
        // that to be more than the limit.
        const QString line(1000, 'x');
        for (int i = 0; i < 100; ++i)
            commander().appendToHistory(line + QString::number(i));
        const QString text = history();
        QVERIFY(text.size() < CommanderWindow::kHistoryLimit);
        QVERIFY(text.endsWith(line + "99"));
        // Only the first entry has a 0 right after the x's; 10, 20 and the like start with another
        // digit.
        QVERIFY(!text.contains(line + "0\n"));
    }

    // Every menu and item in order, with its text; a rule is "-". All are enabled.
    void theMenusHoldTheirItemsInOrderAndAllAreEnabled() {
        // The first string of each list is the menu's own title, and the others are its items.
        const QStringList expected[] = {
            {"&File", "&New\t(erase workspace)", "&Load...\t(merge into workspace)",
             "&Open...\t(replace workspace)", "&Save", "Save &As...", "-", "&Edit...", "E&rase...",
             "-", "E&xit"},
            {"&Bitmap", "&New", "&Load...", "&Save", "Save &As...", "-", "&Print...",
             "Print Pre&view...", "P&rinter Setup...", "-", "A&ctive Area..."},
            {"&Set", "Pen Si&ze...", "-", "&Label Font...", "&Commander Font...", "-",
             "&Pen Color...", "F&lood Color...", "&Screen Color..."},
            {"&Zoom", "&In", "&Out", "&Normal"},
            {"&Help", "&Index", "LANGUAGE to English", "English to LANGUAGE", "-", "&Tutorial",
             "&Demo", "&Examples", "&Release Notes", "-", "&About Kestrel...",
             "About This &Build..."},
        };
        const QList<QAction*> menus = frame().menuBar()->actions();
        // Checked before the loop, which uses the menu's number as an index into the expected
        // lists.
        QCOMPARE(menus.size(), qsizetype(std::size(expected)));
        for (qsizetype m = 0; m < menus.size(); ++m) {
            QStringList shown{menus[m]->text()};
            for (QAction* item : menus[m]->menu()->actions()) {
                shown << (item->isSeparator() ? QString("-") : item->text());
                QVERIFY2(item->isEnabled(), qPrintable(item->text()));
            }
            QCOMPARE(shown, expected[m]);
        }
    }

    void zoomInTwiceGivesFourAndNormalGivesOne() {
        frame().actions().trigger(Command::ZoomIn);
        frame().actions().trigger(Command::ZoomIn);
        // Each step doubles or halves the zoom: 1, 2, 4, then back to 2.
        QCOMPARE(frame().screen()->zoom(), 4.0);
        frame().actions().trigger(Command::ZoomOut);
        QCOMPARE(frame().screen()->zoom(), 2.0);
        frame().actions().trigger(Command::ZoomNormal);
        QCOMPARE(frame().screen()->zoom(), 1.0);
        // Far in and far out stay usable.
        for (int i = 0; i < 40; ++i)
            frame().actions().trigger(Command::ZoomIn);
        // Lets the window paint at the extreme zoom before it changes again.
        QTest::qWait(20);
        for (int i = 0; i < 80; ++i)
            frame().actions().trigger(Command::ZoomOut);
        QTest::qWait(20);
        frame().actions().trigger(Command::ZoomNormal);
        QCOMPARE(frame().screen()->zoom(), 1.0);
    }

    void aClickQueuesTheMouseCallbackAtTheTurtlePoint() {
        runTopLevelLine("mouseon [make \"clicked mousepos] [] [] [] []");
        frame().actions().trigger(Command::ZoomIn);
        QWidget* viewport = frame().screen()->viewport();
        // A point a little off the centre in both directions, so that swapped axes or a wrong sign
        // would show in the result.
        const QPoint at(viewport->width() / 2 + 10, viewport->height() / 2 - 6);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        const graphics::Surface& surface = graphics::turtleWorld().surface();
        // Undoes the view: add the scroll offset, divide by the zoom of 2, then subtract the
        // centre. If the sum were 520 and the centre 250, x would be 260 - 250 = 10. For y the
        // sign is turned, as the screen counts downwards and the turtle upwards.
        const int x = int((at.x() + surface.scrollX()) / 2.0 - surface.centreX());
        const int y = int(-((at.y() + surface.scrollY()) / 2.0 - surface.centreY()));
        // The callback has run by the time this line shows the variable it sets.
        type("show :clicked");
        QVERIFY2(history().endsWith(QString("[%1 %2]").arg(x).arg(y)), qPrintable(history()));
        frame().actions().trigger(Command::ZoomNormal);
    }

    void aLineDrawsOnTheScreen() {
        type("cs pu setxy 0 0 pd setxy 0 100");
        QTest::qWait(100);
        const QImage shown = frame().screen()->viewport()->grab().toImage();
        const graphics::Surface& surface = graphics::turtleWorld().surface();
        // Turtle point (0, 50), the middle of the line. At zoom 1 a step is a pixel, so only
        // centre and scroll matter.
        const QPoint onLine(surface.centreX() - surface.scrollX(),
                            surface.centreY() - 50 - surface.scrollY());
        QCOMPARE(shown.pixelColor(onLine), QColor(Qt::black));
        // 20 pixels to the side must still be white, so a screen that is all black does not pass.
        QCOMPARE(shown.pixelColor(onLine + QPoint(20, 0)), QColor(Qt::white));
    }

    void aPictureTurtleShowsItsBitmapOnTheScreen() {
        // Counts the pure red pixels in a square of 81 by 81 around a turtle point, after giving
        // the screen time to paint. Points outside the grabbed image are skipped.
        const auto redNear = [this](int x, int y) {
            QTest::qWait(100);
            const QImage shown = frame().screen()->viewport()->grab().toImage();
            const graphics::Surface& surface = graphics::turtleWorld().surface();
            const QPoint at(surface.centreX() + x - surface.scrollX(),
                            surface.centreY() - y - surface.scrollY());
            int red = 0;
            for (int dy = -40; dy <= 40; ++dy)
                for (int dx = -40; dx <= 40; ++dx)
                    if (shown.valid(at + QPoint(dx, dy)) &&
                        shown.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::red))
                        ++red;
            return red;
        };
        // Draws a thick red stroke, cuts a piece of 20 by 20 from it as bitmap 1 and clears the
        // screen, so that red seen later can come only from the bitmap.
        type("cs setpc [255 0 0] setpensize [20 20] fd 20 setbitindex 1 bitcut 20 20 cs");
        // The pen is up, so that the move leaves no line, and the turtle ends far from where the
        // stroke was drawn.
        type("setturtle 1 pu setxy 200 0");
        // The count before the picture is shown, so that the later one proves something.
        QCOMPARE(redNear(200, 0), 0);
        type("bitmapturtle");
        const int shownRed = redNear(200, 0);
        // A loose lower bound: it asks for clearly more than nothing and not for an exact number
        // of pixels.
        QVERIFY2(shownRed > 20, qPrintable(QString::number(shownRed)));
        type("nobitmapturtle");
        QCOMPARE(redNear(200, 0), 0);
        // Turtle, pen size and pen colour are put back here because the line in cleanup() does not
        // set them.
        type("setturtle 0 setpensize [1 1] setpc [0 0 0]");
    }

    void windowfileeditEditsAFileAndRunsItsCallbackWhenClosed() {
        const QString path = files_.filePath("notes.txt");
        type(QString("windowfileedit \"%1 [print \"closed]").arg(path));
        QWidget* editor = nullptr;
        // The window is opened by the Logo line, so the test has no pointer to it and looks for a
        // visible top-level window with this object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "editor" && w->isVisible()) editor = w;
        QVERIFY(editor);
        auto* text = editor->findChild<QPlainTextEdit*>("editorText");
        QVERIFY(text);
        // The file does not exist yet, and the editor then starts with one line end. The text is
        // selected and replaced, so that this does not reach the file.
        QCOMPARE(text->toPlainText(), QString("\n"));
        text->selectAll();
        text->insertPlainText("first line\n");
        QCOMPARE(editor->windowTitle(), "Editor - " + path);
        editor->findChild<QAction*>("saveAndExit")->trigger();
        // Waited for, because the callback need not have run when trigger() returns.
        QTRY_VERIFY2(history().endsWith("closed"), qPrintable(history()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("first line\n"));
    }

    // cleanup() and a fresh session leave nothing modified, so no question comes and no answer is
    // armed. A dialog here would keep close() waiting.
    void closingUnmodifiedClosesAtOnce() { QVERIFY(frame().close()); }

    void cancelInTheSaveQuestionKeepsTheProgramOpen() {
        runTopLevelLine("define \"square [[] [fd 10]]");
        gFlags.workspaceModified = true;
        // Set as if a close and a halt were already pending. Cancel must take both back, or the
        // program would still stop or close afterwards.
        gFlags.closeRequested = true;
        gFlags.haltRequested = 1;
        answerSaveQuestion("cancel");
        QVERIFY(!frame().close());
        QVERIFY(!gFlags.closeRequested);
        QVERIFY(!gFlags.haltRequested);
        QVERIFY(frame().isVisible());
    }

    void dontSaveClosesWithoutWriting() {
        // No answer is armed for a file dialog, so the close must go through without asking for a
        // name.
        gFlags.workspaceModified = true;
        answerSaveQuestion("dontSave");
        QVERIFY(frame().close());
    }

    void saveAndExitAsksForANameFirst() {
        runTopLevelLine("define \"kept [[] [print 1]]");
        gFlags.workspaceModified = true;
        const QString path = files_.filePath("kept.lgo");
        // Both answers are armed before close(), since each dialog opens inside it. The order here
        // does not matter: the file answer waits until the Save button has brought up a file
        // dialog.
        answerNext<QFileDialog>([path](QWidget* files) { chooseFileName(files, path); });
        answerSaveQuestion("save");
        QVERIFY(frame().close());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The procedure was made with define, but the file holds it in its "to" form.
        QVERIFY(saved.readAll().contains("to kept"));
    }

    // The edit session comes to the top with its question; Cancel keeps everything open.
    void closingWithAnEditSessionShowsItAndAsks() {
        runTopLevelLine("define \"sq [[] [fd 10]] edit \"sq");
        QCOMPARE(TMyFileWindow::openEditors().size(), std::size_t(1));
        // Becomes null if the window is deleted, which the check after the cancelled close would
        // catch.
        QPointer<TMyFileWindow> editor = TMyFileWindow::openEditors().front();
        editor->showMinimized();
        QString asked;
        // Starts as true, so that the check fails if the question never comes.
        bool minimisedWhenAsked = true;
        answerNext<QMessageBox>([&](QWidget* dialog) {
            asked = dialog->windowTitle();
            minimisedWhenAsked = editor->isMinimized();
            pressButton(dialog, QMessageBox::Cancel);
        });
        QVERIFY(!frame().close());
        QCOMPARE(asked, QString("An Edit session is running"));
        QVERIFY(!minimisedWhenAsked);
        QVERIFY(editor && frame().isVisible());
        // cleanup() does not close editors, so the window is removed here before the next test
        // counts the open ones.
        TMyFileWindow::destroyAll();
    }

    void closingWhileRunningOffersToHaltAndStaysOpen() {
        bool stayedOpen = false;
        // Runs inside the forever started below. Ok agrees to the halt, yet this close() still
        // returns false: the program stops first and the frame stays open.
        QTimer::singleShot(100, &frame(), [&] {
            answerNext<QMessageBox>([](QWidget* dialog) { pressButton(dialog, QMessageBox::Ok); });
            stayedOpen = !frame().close();
        });
        type("forever [fd 1]");
        QVERIFY(stayedOpen);
        QVERIFY(history().endsWith("Stopping..."));
        QVERIFY(frame().isVisible());
    }

    void fileSaveAsNewAndLoadRoundTrip() {
        runTopLevelLine("define \"twice [[n] [output 2 * :n]]");
        const QString path = files_.filePath("twice.lgo");
        answerNext<QFileDialog>([path](QWidget* dialog) { chooseFileName(dialog, path); });
        QVERIFY(frame().saveWorkspaceAs());
        QCOMPARE(frame().workspaceFileName(), path);
        QVERIFY(!gFlags.workspaceModified);

        // Set by hand so that New has something to ask about; Ok then lets it erase the workspace.
        gFlags.workspaceModified = true;
        answerNext<QMessageBox>([](QWidget* dialog) { pressButton(dialog, QMessageBox::Ok); });
        frame().actions().trigger(Command::FileNew);
        // Shows that the definition is really gone, so that the 42 after loading can come only
        // from the file.
        type("print definedp \"twice");
        QVERIFY(history().endsWith("false"));

        answerNext<QFileDialog>([path](QWidget* dialog) { chooseFileName(dialog, path); });
        frame().actions().trigger(Command::FileLoad);
        type("print twice 21");
        QVERIFY(history().endsWith("42"));
    }

    void aCancelledFileDialogChangesNothing() {
        // The answer is handed a plain widget, and reject() belongs to QDialog, hence the cast.
        answerNext<QFileDialog>([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        QVERIFY(!frame().saveWorkspaceAs());
        QVERIFY(frame().workspaceUnnamed());
    }

    void floatingAndDockingKeepTheCommandersState() {
        type("print \"kept");
        // Text that was never entered is the state most easily lost when the commander changes its
        // parent window.
        commander().input()->setText("half typed");
        frame().floatCommander();
        QVERIFY(!frame().commanderDocked());
        QVERIFY(commander().isWindow());
        QVERIFY(history().endsWith("kept"));
        QCOMPARE(commander().input()->text(), QString("half typed"));
        frame().dockCommander();
        QVERIFY(frame().commanderDocked());
        QVERIFY(history().endsWith("kept"));
    }

    // Frame to commander, floating commander to the edit session, editor to the frame.
    void ctrlTabCyclesTheFrameTheCommanderAndTheEditor() {
        frame().floatCommander();
        // Waits until the window is really active before the command is triggered, because the
        // next window is chosen from the active one.
        const auto cycleFrom = [this](QWidget* window) {
            window->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), window);
            frame().actions().trigger(Command::CycleFocus);
        };
        cycleFrom(&frame());
        QTRY_COMPARE(QApplication::activeWindow(), &commander());
        QVERIFY(commander().input()->hasFocus());
        cycleFrom(&commander()); // no editor: the frame
        QTRY_COMPARE(QApplication::activeWindow(), &frame());
        // Opens an edit session, so that from here on the cycle has three windows instead of two.
        runTopLevelLine("define \"sq [[] [fd 10]] edit \"sq");
        QCOMPARE(TMyFileWindow::openEditors().size(), std::size_t(1));
        TMyFileWindow* editor = TMyFileWindow::openEditors().front();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        cycleFrom(&commander());
        QTRY_COMPARE(QApplication::activeWindow(), editor);
        cycleFrom(editor);
        QTRY_COMPARE(QApplication::activeWindow(), &frame());
        editor->showMinimized();
        cycleFrom(&commander()); // a minimised editor is passed over
        QTRY_COMPARE(QApplication::activeWindow(), &frame());
        // The editor and the floating commander are both put away, so that the session is closed
        // in its usual form.
        TMyFileWindow::destroyAll();
        frame().dockCommander();
    }

    void byeClosesThroughTheExitCheck() {
        // Nothing is modified at this point, so the exit check asks no question and needs no
        // answer.
        type("bye");
        // The idle step runs when the event loop is about to wait.
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(!frame().isVisible());
    }

    void theTurtleSpeedIsKeptAndSlowDrawingStillFinishes() {
        QComboBox* speed = commander().speedChooser();
        speed->setCurrentIndex(int(TurtleSpeed::Fast));
        // setCurrentIndex() does not emit activated(), which Qt sends for a user's choice, so the
        // signal is emitted by hand.
        emit speed->activated(int(TurtleSpeed::Fast));
        QCOMPARE(frame().screen()->turtleSpeed(), TurtleSpeed::Fast);
        // The default of -1 is not the value expected, so a setting that was never written fails
        // the check.
        QCOMPARE(UserSettings::forUser().readInteger("TurtleSpeed", -1), int(TurtleSpeed::Fast));
        type("cs repeat 4 [fd 20 rt 90] print \"done");
        QVERIFY(history().endsWith("done"));
        // Halt still stops a program that draws one segment at a time.
        frame().screen()->setTurtleSpeed(TurtleSpeed::SingleSegment);
        // Armed first, as the forever would otherwise never give type() back.
        QTimer::singleShot(300, &frame(), [&] { commander().pressHalt(); });
        type("forever [fd 1]");
        QVERIFY(history().endsWith("Stopping..."));
        // The choice is kept in the settings and would outlast this session, so full speed is
        // chosen again for the tests that follow.
        emit speed->activated(int(TurtleSpeed::Full));
        QCOMPARE(frame().screen()->turtleSpeed(), TurtleSpeed::Full);
    }

    void aTinyWindowStillPaints() {
        // There is nothing to compare: the test passes if painting and drawing get through at this
        // size.
        frame().resize(20, 20);
        QTest::qWait(20);
        type("fd 10");
        QTest::qWait(20);
        frame().resize(800, 600);
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
