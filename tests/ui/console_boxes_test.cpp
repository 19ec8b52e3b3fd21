// The boxes in which the desktop program reads from its console: the small editor that
// takes the rest of a definition typed at the commander, and the input boxes of the
// input, list and pause modes. On the offscreen platform, each box answered from a timer.
#include "core/interpreter.h"
#include "core/run_state.h"
#include "devices/logo_windows.h"
#include "ui/commander_window.h"
#include "ui/desktop_host.h"
#include "ui/desktop_program.h"
#include "ui/main_frame.h"
#include "ui/mini_editor.h"
#include "ui/popup_text_edit.h"
#include "ui/startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kestrel;

// Each test types lines into the commander of a fresh session and compares the history. A box
// opened by a line runs its own event loop inside type(), so its answer has to be armed before the
// line is typed, and type() comes back once the box is closed and the line is done.
class ConsoleBoxesTest : public QObject {
    Q_OBJECT

    DesktopHost host_;
    ProgramOptions options_;
    // Made in init() and dropped in cleanup(), while the host and the options last for the whole
    // run.
    std::unique_ptr<DesktopSession> session_;

    MainFrame& frame() { return session_->frame(); }
    CommanderWindow& commander() { return *frame().commander(); }
    QString history() { return commander().history()->toPlainText(); }
    void type(const QString& line) {
        QTest::keyClicks(commander().input(), line);
        QTest::keyClick(commander().input(), Qt::Key_Return);
    }

    // Runs answer on the next modal window to appear.
    static void whenModal(std::function<void(QWidget*)> answer) {
        // The timer fires inside the box's own event loop and arms itself again until a modal
        // window is there. It has no limit on its tries, so arm it just for a line that opens a
        // box; a leftover answer would go to the next box of a later test.
        QTimer::singleShot(0, [answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return whenModal(answer);
            answer(modal);
        });
    }
    // Types the body into the small editor in place of what it offers (a null body keeps
    // that) and accepts it or cancels, noting what the editor showed.
    QStringList shown_;
    // The notes go into shown_ in a fixed order: window title, title field, button text, place of
    // the focus, and the body as offered. They are taken before the body is changed.
    void answerMiniEditor(const QString& body, bool accept) {
        shown_.clear();
        whenModal([this, body, accept](QWidget* modal) {
            auto* editor = dynamic_cast<MiniEditor*>(modal);
            // Another kind of box is closed so that type() can return; shown_ then stays empty.
            if (!editor) {
                modal->close();
                return;
            }
            shown_ << editor->windowTitle() << editor->titleField()->text()
                   << editor->endButton()->text()
                   << (editor->focusWidget() == editor->body() ? "body" : "elsewhere")
                   << editor->body()->toPlainText();
            // A null text and an empty one differ here: the empty one clears the offered body and
            // types nothing.
            if (!body.isNull()) editor->body()->clear();
            const QStringList lines = body.isNull() ? QStringList() : body.split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                // Return is pressed between the lines. A body of "a\nb\n" splits into "a", "b" and
                // "", so it ends with a Return after b.
                if (i > 0) QTest::keyClick(editor->body(), Qt::Key_Return);
                QTest::keyClicks(editor->body(), lines[i]);
            }
            if (accept)
                QTest::mouseClick(editor->endButton(), Qt::LeftButton);
            else
                editor->reject();
        });
    }
    // Grows by one entry for each box answered and is emptied in init(), so it holds the captions
    // of one test in the order of the boxes.
    QStringList captions_;
    // Answers the next input boxes with the texts, noting their captions; an empty text
    // cancels, and so does "!" after typing what follows it.
    void answerInputBoxes(QStringList answers) {
        // Ends the chain: each answered box arms the answer for the next one until the list is
        // used up.
        if (answers.isEmpty()) return;
        // The lambda is mutable because it takes the first answer off its own copy of the list and
        // hands the rest on.
        whenModal([this, answers](QWidget* modal) mutable {
            auto* box = qobject_cast<QInputDialog*>(modal);
            auto* field = box ? box->findChild<QLineEdit*>() : nullptr;
            if (!field) {
                modal->close();
                return;
            }
            // The field's length limit is noted with the title, so "Input Mode (Cancel to Halt)"
            // with a limit of 255 becomes "Input Mode (Cancel to Halt) (255)".
            captions_ << QString("%1 (%2)").arg(box->windowTitle()).arg(field->maxLength());
            QString answer = answers.takeFirst();
            const bool cancel = answer.isEmpty() || answer.startsWith('!');
            // "!print 5" leaves "print 5" in the field and then cancels. An answer that starts
            // with "!" can therefore not be accepted as it stands.
            field->setText(cancel ? answer.mid(1) : answer);
            if (cancel)
                box->reject();
            else
                box->accept();
            // By now accept() or reject() has hidden this box, so the next poll does not find it
            // again.
            answerInputBoxes(answers);
        });
    }

  private slots:
    void initTestCase() {
        // Turns Qt's standard writable paths to test folders. It comes before prepareProgram() so
        // that paths looked up there are already the test ones.
        QStandardPaths::setTestModeEnabled(true);
        addProgramModule({devices::registerLogoWindowPrimitives, devices::finishLogoWindows});
        prepareProgram(options_, host_);
    }
    void init() {
        session_ = std::make_unique<DesktopSession>(host_, options_);
        // The window has to be active, not just shown, as the tests depend on keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&frame()));
        QTest::qWait(20); // the first idle step: the start-up steps
        // Drops what the start-up printed, so that a test can compare the whole history from its
        // first typed line.
        commander().clearHistory();
        captions_.clear();
    }
    void cleanup() {
        // The definitions and the flags are global and outlive the session, so they are cleared
        // here while the session still exists.
        runTopLevelLine("erase contents");
        host_.definitionBodyDone(true); // no body kept from one test for the next
        gFlags.workspaceModified = false;
        session_.reset();
    }
    void cleanupTestCase() { finishProgram(options_); }

    void toAtTheCommanderDefinesThroughTheSmallEditor() {
        // The body ends in a newline, which leaves an empty last line; po prints it before "end".
        // In the output of text the comment is gone and the bracket that ran over two lines is one
        // list.
        answerMiniEditor("repeat 4 [fd :n\nrt 90]\n; a square\n", true);
        type("to square :n");
        QCOMPARE(shown_, (QStringList{"to square :n", "to square :n", "end", "body", ""}));
        QCOMPARE(frame().windowTitle(), QString("Kestrel"));
        commander().clearHistory();
        type("po \"square");
        type("print text \"square");
        QCOMPARE(history(), QString("po \"square\n"
                                    "to square :n\n"
                                    "repeat 4 [fd :n\n"
                                    "rt 90]\n"
                                    "; a square\n"
                                    "\n"
                                    "end\n"
                                    "\n"
                                    "print text \"square\n"
                                    "[n] [repeat 4 [fd :n rt 90]]"));
    }

    // The body is read as typed lines are: an error in it or an early end acts as there
    // (the lines after an early end are not read).
    void theBodyIsReadAsTypedLines_data() {
        QTest::addColumn<QString>("body");
        // The first line of the output is what the definition prints, and the rest is what the
        // show line prints after it.
        QTest::addColumn<QString>("output");
        // The text of a procedure without inputs or lines is [[]], and butfirst leaves []. With
        // the one line print 1 it is [[] [print 1]], which leaves [[print 1]].
        QTest::newRow("empty body") << ""
                                    << "nothing defined\n[]";
        QTest::newRow("end inside an instruction")
            << "print [a"
            << "END inside multi-line instruction in nothing\n"
               "I don't know how to nothing";
        QTest::newRow("early end") << "print 1\nEND\nprint 2"
                                   << "nothing defined\n[[print 1]]";
    }
    void theBodyIsReadAsTypedLines() {
        QFETCH(QString, body);
        QFETCH(QString, output);
        answerMiniEditor(body, true);
        type("to nothing");
        type("show butfirst text \"nothing");
        const QStringList shown = output.split('\n');
        QCOMPARE(history(), "to nothing\n" + shown.first() + "\nshow butfirst text \"nothing\n" +
                                shown.mid(1).join('\n'));
    }

    void cancellingTheSmallEditorHalts() {
        answerMiniEditor("print 1", false);
        type("to square");
        QCOMPARE(history(), QString("to square\nStopping..."));
        QCOMPARE(frame().windowTitle(), QString("Kestrel"));
        commander().clearHistory();
        // The body was typed before the cancel, so false here shows that the typed text was
        // dropped and not defined.
        type("print procedurep \"square");
        QCOMPARE(history(), QString("print procedurep \"square\nfalse"));
    }

    // A body that made no definition is offered when the same procedure is begun again.
    void aBodyThatMadeNoDefinitionIsOfferedAgain() {
        const struct {
            const char* title;
            const char* body; // null: accept or cancel what is offered
            bool accept;
            const char* offered;
        } steps[] = {
            {"to nothing", "print [a", true, ""},           // an error: kept
            {"TO  Nothing :x", nullptr, false, "print [a"}, // the same procedure; cancelled
            {"to other", "print 1", true, ""},              // another procedure: nothing offered
            {"to nothing", nullptr, false, ""},             // other made its definition
        };
        // The steps share one session and build on each other: what a step is offered depends on
        // how the steps before it ended, so their order matters.
        for (const auto& step : steps) {
            // A null pointer must become a null QString, which keeps the offered text. QString("")
            // would clear it.
            answerMiniEditor(step.body ? QString(step.body) : QString(), step.accept);
            type(step.title);
            // Entry 4 is the body as the editor offered it.
            QCOMPARE(shown_.value(4), QString(step.offered));
        }
    }

    // The caption names the mode; Cancel halts a read and continues a pause.
    void inputBoxesPerMode_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("output");
        const QString input = "Input Mode (Cancel to Halt) (255)";
        const QString list = "List Mode (Cancel to Halt) (255)";
        const QString pause = "Pause Mode (Cancel to Continue) (255)";
        QTest::newRow("readword") << "print readword" << QStringList{"hello there"}
                                  << QStringList{input} << "hello there";
        // The second print on the line shows that the halt drops the rest of the line: no 2
        // appears after "Stopping...".
        QTest::newRow("readword cancelled")
            << "print readword print 2" << QStringList{""} << QStringList{input} << "Stopping...";
        QTest::newRow("readlist") << "show readlist" << QStringList{"a [b c]"} << QStringList{list}
                                  << "[a [b c]]";
        QTest::newRow("readlist cancelled")
            << "show readlist" << QStringList{""} << QStringList{list} << "Stopping...";
        // Each round of the pause prints "paused" and opens a box. The first answer prints 7 and
        // the second ends the pause, so there are two captions, and "after" shows that the
        // procedure went on.
        QTest::newRow("pause") << "paused" << QStringList{"print 7", "continue"}
                               << QStringList{pause, pause}
                               << "Pausing...\npaused\n7\npaused\nafter";
        QTest::newRow("pause cancelled")
            << "paused" << QStringList{""} << QStringList{pause} << "Pausing...\npaused\nafter";
        // The 5 shows that text left in the field is still run when the box is cancelled; after
        // that the pause ends.
        QTest::newRow("pause cancelled after typing")
            << "paused" << QStringList{"!print 5"} << QStringList{pause}
            << "Pausing...\npaused\n5\nafter";
    }
    void inputBoxesPerMode() {
        QFETCH(QString, line);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, captions);
        QFETCH(QString, output);
        runTopLevelLine("define \"paused [[] [pause] [print \"after]]");
        commander().clearHistory();
        // Give one answer for each box the line opens. With too few, a box stays open and type()
        // does not return.
        answerInputBoxes(answers);
        type(line);
        QCOMPARE(captions_, captions);
        QCOMPARE(history(), line + "\n" + output);
    }

    void smallEditorLayout() {
        // Shown without its own event loop, so the test can measure it directly with no answer
        // armed.
        MiniEditor editor(&frame(), "to square");
        QCOMPARE(editor.minimumSize(), QSize(100, 200));
        editor.resize(300, 260);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QRect title = editor.titleField()->geometry();
        const QRect body = editor.body()->geometry();
        const QRect end = editor.endButton()->geometry();
        QCOMPARE(title.topLeft(), QPoint(4, 4));
        // QRect::right() is the last pixel inside, left + width - 1. In a width of 300 with a
        // margin of 4 that gives 300 - 1 - 4 = 295.
        QCOMPARE(title.right(), 300 - 1 - 4);
        // bottom() + 1 is the first row below the title field, and the gap of 8 is counted from
        // there.
        QCOMPARE(body.top(), title.bottom() + 1 + 8);
        QCOMPARE(body.left(), 4);
        QCOMPARE(body.right(), 300 - 1 - 4);
        QCOMPARE(end.top(), body.bottom() + 1 + 8);
        QCOMPARE(end.left(), 4);
        QCOMPARE(end.bottom(), 260 - 1 - 4);
        QCOMPARE(end.size(), editor.endButton()->sizeHint());
        editor.body()->setPlainText("fd 10\r\nrt 90");
        // bodyText() gives the lines with plain newlines and adds "end" as the last one, although
        // the body widget does not hold it.
        QCOMPARE(editor.bodyText(), QString("fd 10\nrt 90\nend"));
    }

    // One line per choice's printed form, cut to 255 characters; the first current.
    void selectboxShowsTheChoicesAndOutputsTheChosenNumber_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("output");
        QTest::newRow("OK at once") << "ok"
                                    << "1";
        QTest::newRow("second, OK") << "second"
                                    << "2";
        QTest::newRow("double click on the third") << "double"
                                                   << "3";
        QTest::newRow("cancel") << "cancel"
                                << "Stopping...";
    }
    void selectboxShowsTheChoicesAndOutputsTheChosenNumber() {
        QFETCH(QString, how);
        QFETCH(QString, output);
        // A word of 300 letters is longer than the 255 that a line of the box may show, so the
        // third choice tests the cut.
        runTopLevelLine(("make \"long \"" + QString(300, 'x')).toStdString());
        commander().clearHistory();
        QStringList lines;
        // Stays -1 if the box never came, which the check for row 0 then catches.
        int current = -1;
        // The locals are captured by reference: the lambda runs inside type() below, while they
        // still exist.
        whenModal([&](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>("choices");
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            if (!list || !buttons) {
                modal->close();
                return;
            }
            lines << modal->windowTitle();
            for (int row = 0; row < list->count(); ++row)
                lines << list->item(row)->text();
            current = list->currentRow();
            // Only selects the row; the Ok button is clicked further down. Row 1 counted from zero
            // is choice 2 in the output.
            if (how == "second") list->setCurrentRow(1);
            if (how == "double") {
                (void)QTest::qWaitForWindowExposed(modal);
                const QRect third = list->visualItemRect(list->item(2));
                // A user's double click begins with a single click, so one is sent first. Item 2
                // is the third choice.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
            } else if (how == "cancel") {
                buttons->button(QDialogButtonBox::Cancel)->click();
            } else {
                buttons->button(QDialogButtonBox::Ok)->click();
            }
            if (modal->isVisible()) modal->close(); // answered wrongly: fail, do not wait
        });
        type("print selectbox \"Colour (list \"red [green leaf] :long)");
        QCOMPARE(lines, (QStringList{"Colour", "red", "green leaf", QString(255, 'x')}));
        QCOMPARE(current, 0);
        QCOMPARE(history(), "print selectbox \"Colour (list \"red [green leaf] :long)\n" + output);
    }

    void theHistoryMenuHoldsCopySelectAllAndTopicSearch() {
        auto* history = dynamic_cast<PopupTextEdit*>(commander().history());
        QVERIFY(history);
        QStringList texts;
        // The menu's actions are read without opening it, so no modal answer is needed.
        for (const QAction* item : history->menu()->actions())
            texts << (item->isSeparator() ? QString("-") : item->text());
        QCOMPARE(texts, (QStringList{"Copy", "Select All", "-", "Topic Search"}));
    }
};

QTEST_MAIN(ConsoleBoxesTest)
#include "console_boxes_test.moc"
