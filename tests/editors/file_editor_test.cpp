// The file editor in the real frame: `edit` opens it on the named definitions, closing it
// with the text saved runs the text into the workspace, an error offers to return to the
// line that failed, Test! runs the selection through the commander, and find and replace
// work on the text. The message boxes are answered by a timer that looks for them.
#include "core/interpreter.h"
#include "core/run_state.h"
#include "prims/workspace.h"
#include "ui/commander_window.h"
#include "ui/desktop_host.h"
#include "ui/desktop_program.h"
#include "ui/file_editor_window.h"
#include "ui/find_replace_dialog.h"
#include "ui/main_frame.h"
#include "ui/picture_printout.h"
#include "ui/popup_text_edit.h"
#include "ui/startup.h"
#include "ui/user_settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

using namespace kestrel;

namespace {

// Answers every message box that opens while it lives with the button, keeping their texts.
class BoxAnswerer {
  public:
    // Looks for a box every 5 ms. A modal box runs its own event loop, so the timer still fires
    // while the code that opened it waits. The timer is a member, so the looking ends with this
    // object.
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box may still be the active modal window at the next tick after its click. The
            // property keeps it from being counted and clicked twice, which would upset the tests
            // that compare the number of texts.
            if (!box || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            texts << box->text();
            // The box must offer this button, as QMessageBox gives a null pointer for one it does
            // not have.
            box->button(button)->click();
        });
        timer_.start();
    }
    // One entry for each box answered, in the order they opened; the tests check the number as
    // well as the wording.
    QStringList texts;

  private:
    QTimer timer_;
};

// The list has the newest editor at the front. Gives null when none is open.
TMyFileWindow* newestEditor() {
    const auto& editors = TMyFileWindow::openEditors();
    return editors.empty() ? nullptr : editors.front();
}

// Goes through the text cursor, so the change can be undone. Setting the text as a whole would
// clear the undo history, which the replace and key tests use.
void replaceText(TMyFileWindow* editor, const QString& text) {
    editor->text()->selectAll();
    editor->text()->insertPlainText(text); // as typed: the text is changed
}

int caretLine(TMyFileWindow* editor) {
    return editor->text()->textCursor().blockNumber();
}

} // namespace

// The program is prepared once, in initTestCase, and each test gets a new session with its own
// frame. Workspace and settings outlive the session, so init erases the workspace and cleanup puts
// the options and flags back.
class FileEditorTest : public QObject {
    Q_OBJECT

  private:
    // The host and the options are declared before the session made from them, so they are
    // destroyed after it.
    DesktopHost host_;
    ProgramOptions options_;
    std::unique_ptr<DesktopSession> session_;
    QTemporaryDir files_;

    MainFrame& frame() { return session_->frame(); }
    QString history() { return frame().commander()->history()->toPlainText(); }
    void run(const char* line) { frame().commander()->executeLine(line); }
    // The listing of a procedure as po prints it, or the error that it has none.
    QString listing(const char* name) {
        // With the history emptied, its first line is the po instruction itself. Leaving that line
        // out gives the bare answer, such as to one, print 1, end, or the error text.
        frame().commander()->clearHistory();
        run((std::string("po \"") + name).c_str());
        return history().section('\n', 1).trimmed();
    }
    // Takes the names as Logo text, such as [one two], and waits until the window is on screen.
    // When edit opens no new window, this returns the editor that was already at the front, or
    // null if there is none.
    TMyFileWindow* editProcedures(const char* names) {
        run((std::string("edit ") + names).c_str());
        TMyFileWindow* editor = newestEditor();
        if (editor && !QTest::qWaitForWindowExposed(editor)) return nullptr;
        return editor;
    }

  private slots:
    void initTestCase() {
        // Comes before the program is prepared, so that paths asked of QStandardPaths lead to test
        // folders and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        prepareProgram(options_, host_);
    }
    void init() {
        session_ = std::make_unique<DesktopSession>(host_, options_);
        QVERIFY(QTest::qWaitForWindowExposed(&frame()));
        // Procedures from the test before would still be defined, as the interpreter is not
        // restarted. The history is then emptied, because one test compares it whole.
        run("erall");
        frame().commander()->clearHistory();
    }
    void cleanup() {
        // One test turns expert mode on; the session that init makes next must start without it.
        options_.expertMode = false;
        // Editors that a test left open, some with changed text, go before the session and its
        // frame.
        TMyFileWindow::destroyAll();
        // The flag is global and would otherwise carry this test's changes over into the next
        // session.
        gFlags.workspaceModified = false;
        session_.reset();
    }
    void cleanupTestCase() { finishProgram(options_); }

    void changedProcedureIsDefinedOnClose() {
        run("define \"square [[size] [repeat 4 [fd :size rt 90]]]");
        TMyFileWindow* editor = editProcedures("[square triangle]");
        QVERIFY(editor);
        QVERIFY(!QFile::exists(QString::fromStdString(editorFilePath()))); // read, then gone
        QCOMPARE(editor->windowTitle(), QString("Editor"));
        QVERIFY(!editor->command("saveToWorkspace")); // only in expert mode
        const QString text = editor->text()->toPlainText();
        QVERIFY2(text.startsWith("to square :size\n"), qPrintable(text));
        QVERIFY2(text.contains("to triangle\nend"), qPrintable(text)); // not defined: a template
        replaceText(editor, "to square :size\nprint :size * 4\nend\n");
        // Must exist before close(), which does not return until the question has been answered.
        BoxAnswerer yes(QMessageBox::Yes);
        QVERIFY(editor->close());
        // Exactly one question: saving and running the text must bring up no further box.
        QCOMPARE(yes.texts.size(), 1);
        QVERIFY(yes.texts[0].startsWith("The contents have changed."));
        QCOMPARE(listing("square"), QString("to square :size\nprint :size * 4\nend"));
        QVERIFY(!QFile::exists(QString::fromStdString(editorFilePath())));
        QVERIFY(TMyFileWindow::openEditors().empty());
    }

    // The names given are erased before the text runs again: a deleted text takes its
    // procedure away, and a procedure the text adds stays.
    void deletedTextErasesAndNewTextAdds() {
        run("define \"one [[] [print 1]]");
        run("define \"two [[] [print 2]]");
        TMyFileWindow* editor = editProcedures("[one two]");
        QVERIFY(editor);
        replaceText(editor, "to one\nprint 11\nend\nto extra\nprint 3\nend\n");
        // Saves without asking, so no BoxAnswerer is needed here. The window leaves the list of
        // open editors a little later, hence the wait.
        editor->command("saveAndExit")->trigger();
        QTRY_VERIFY(TMyFileWindow::openEditors().empty());
        QCOMPARE(listing("one"), QString("to one\nprint 11\nend"));
        QCOMPARE(listing("extra"), QString("to extra\nprint 3\nend"));
        // two was named to edit but is missing from the new text, so po must now answer that it is
        // unknown.
        QVERIFY2(listing("two").contains("know how to two"), qPrintable(history()));
    }

    void errorOffersToReturnAtTheFailedDefinition() {
        TMyFileWindow* editor = editProcedures("[one two three]");
        QVERIFY(editor);
        const QString text = "to one\nprint 1\nend\n"
                             "to two :a b\nprint 2\nend\n"
                             "to three\nprint 3\nend\n";
        replaceText(editor, text);
        {
            // The block ends this answerer before the one that says No is made; with both alive,
            // either might answer the next box.
            BoxAnswerer yes(QMessageBox::Yes);
            editor->command("saveAndExit")->trigger();
            QTRY_COMPARE(yes.texts.size(), 1);
            QVERIFY(yes.texts[0].endsWith("Return to the editor?"));
        }
        QVERIFY(history().contains("to doesn't like b as input"));
        // The offer is taken up in a new window, so the test waits for a front editor other than
        // the one that closed.
        QTRY_VERIFY(newestEditor() && newestEditor() != editor);
        TMyFileWindow* again = newestEditor();
        QCOMPARE(again->text()->toPlainText(), text);
        QCOMPARE(caretLine(again), 3);
        // The text must count as changed, or closing the window would drop it without a question.
        QVERIFY(again->text()->document()->isModified());
        // The record of the failure must be cleared once the editor is back, so that it does not
        // affect a later close.
        QVERIFY(!TMyFileWindow::reloadState().failed);

        BoxAnswerer no(QMessageBox::No); // closing without saving runs and erases nothing
        QVERIFY(again->close());
        QCOMPARE(no.texts.size(), 1);
        // one stands before the failed definition, so it was defined by the first run and must
        // still be there.
        QCOMPARE(listing("one"), QString("to one\nprint 1\nend"));
    }

    void unmodifiedCloseAsksNothingAndCancelKeeps() {
        run("define \"one [[] [print 1]]");
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        {
            // Cancel would keep the editor open, so an unwanted question would make close() fail
            // as well as leave a text here.
            BoxAnswerer watch(QMessageBox::Cancel);
            QVERIFY(editor->close());
            // Leaves time for a few ticks of the answerer, in case a box opens late.
            QTest::qWait(20);
            QVERIFY(watch.texts.isEmpty());
        }
        QTRY_VERIFY(TMyFileWindow::openEditors().empty());
        QCOMPARE(listing("one"), QString("to one\nprint 1\nend"));

        editor = editProcedures("[one]");
        replaceText(editor, "to one\nprint 5\nend\n");
        BoxAnswerer cancel(QMessageBox::Cancel);
        // Cancel refuses the close: the window stays and the changed text is untouched.
        QVERIFY(!editor->close());
        QCOMPARE(cancel.texts.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text()->toPlainText(), QString("to one\nprint 5\nend\n"));
    }

    void secondEditBringsTheFirstForward() {
        TMyFileWindow* first = editProcedures("[one]");
        QVERIFY(first);
        replaceText(first, "to one\nprint 9\nend\n");
        // Uses run and not editProcedures, because no new window is expected: outside expert mode
        // there is one editor at a time, and its unsaved text must not be replaced.
        run("edit [two]");
        QCOMPARE(TMyFileWindow::openEditors().size(), std::size_t(1));
        QCOMPARE(newestEditor(), first);
        QCOMPARE(first->text()->toPlainText(), QString("to one\nprint 9\nend\n"));
    }

    // In expert mode Save to Workspace runs the text and keeps the editor, with the caret
    // at a failed definition; several editors may be open.
    void saveToWorkspaceInExpertMode() {
        // The old session must be gone before the new one is made. Assigning straight away would
        // build the second while the first still lived. A new session is needed for the editors to
        // offer the expert command.
        session_.reset();
        options_.expertMode = true;
        session_ = std::make_unique<DesktopSession>(host_, options_);
        TMyFileWindow* first = editProcedures("[one two]");
        QVERIFY(first && first->command("saveToWorkspace"));
        replaceText(first, "to one\nprint 1\nend\nto two :a b\nend\n");
        {
            BoxAnswerer ok(QMessageBox::Ok);
            first->command("saveToWorkspace")->trigger();
            // No waiting here: the command returns after the box has been answered.
            QCOMPARE(ok.texts.size(), 1);
            QVERIFY(ok.texts[0].startsWith("There was a problem saving"));
        }
        QVERIFY(first->isVisible());
        QCOMPARE(caretLine(first), 3);
        QVERIFY(first->text()->document()->isModified());
        // What ran before the failure stays defined.
        QCOMPARE(listing("one"), QString("to one\nprint 1\nend"));
        TMyFileWindow* second = editProcedures("[one]");
        // one is already open in the first window, yet expert mode opens a second editor for it.
        QVERIFY(second && second != first);
        QCOMPARE(TMyFileWindow::openEditors().size(), std::size_t(2));
    }

    // The editor's keys come before the program's own (Ctrl+D is Edall elsewhere) and
    // before the text's (Ctrl+Del would delete a word).
    void keysRunTheEditorsCommands() {
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        replaceText(editor, "fd 10 fd 20");
        editor->text()->moveCursor(QTextCursor::Start);
        editor->findDialog()->setSearch("fd", false, false);
        QTest::keyClick(editor->text(), Qt::Key_F3);
        // The first F3 selects the match at 0, where the caret was, and the second goes on to the
        // one at 6.
        QTest::keyClick(editor->text(), Qt::Key_F3);
        QCOMPARE(editor->text()->textCursor().selectionStart(), 6);
        QTest::keyClick(editor->text(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor->text()->textCursor().selectedText(), QString("fd 10 fd 20"));
        QTest::keyClick(editor->text(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(editor->text()->toPlainText(), QString());
        // A single undo must bring back the whole deleted text.
        QTest::keyClick(editor->text(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text()->toPlainText(), QString("fd 10 fd 20"));
        const int historyLines = history().count('\n');
        // The text was changed, so closing by Ctrl+D asks whether to save; No lets the window go
        // without running it.
        BoxAnswerer no(QMessageBox::No);
        QTest::keyClick(editor->text(), Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(TMyFileWindow::openEditors().empty());
        QCOMPARE(history().count('\n'), historyLines); // not Edall
    }

    void printingGivesTheText() {
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        replaceText(editor, "to one\nprint \"printed\nend\n");
        const QString pdf = files_.filePath("editor.pdf");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printText(printer, editor->text()->document());
        QProcess text;
        // The dash makes pdftotext write to its standard output, where the test reads it. The
        // program must be installed.
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished());
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("print \"printed"));
    }

    // A remark becomes as many blanks as it had characters, so the columns stay: the 10 of "; a
    // remark" and the blank before it make 11 after print 1. A continuation's tilde and line break
    // become one blank each.
    void linesToTestBlankRemarksAndJoinContinuations_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("remark") << "print 1 ; a remark" << QStringList{"print 1           "};
        QTest::newRow("continuation") << "print ~\n2" << QStringList{"print   2"};
        QTest::newRow("remark before continuation")
            << "print ; note ~\n3\nprint 4" << QStringList{"print          3", "print 4"};
        QTest::newRow("carriage returns") << "print 5\r\nprint 6\r\n"
                                          << QStringList{"print 5", "print 6"};
        // Qt separates the lines of a selected text with this character and not with a line feed,
        // so linesToTest must split on it too.
        QTest::newRow("paragraphs of a selection")
            << QString("print 7") + QChar::ParagraphSeparator + "print 8"
            << QStringList{"print 7", "print 8"};
        // A line with nothing left but blanks is not run at all.
        QTest::newRow("remark alone") << "; nothing\n" << QStringList{};
    }
    void linesToTestBlankRemarksAndJoinContinuations() {
        QFETCH(QString, selection);
        QFETCH(QStringList, lines);
        const std::vector<QString> got = linesToTest(selection);
        QCOMPARE(QStringList(got.begin(), got.end()), lines);
    }

    void testRunsTheSelectionThroughTheHistory() {
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        replaceText(editor, "print 1 ; a remark\nprint ~\n2\n");
        editor->text()->selectAll();
        editor->command("test")->trigger();
        // Each line appears as it was run, with its blanks, followed by what it printed. The line
        // that opened the editor comes first, since init emptied the history.
        QCOMPARE(history(), QString("edit [one]\nprint 1           \n1\nprint   2\n2"));
    }

    // The rows are worked on the text Fd 10 fd 20 fdx. Matching case leaves out the first word,
    // whole words leave out fdx, and both together with Fd leave one match.
    void findAndReplace_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<int>("count");
        QTest::newRow("any case, any place") << "fd" << false << false << "FW 10 FW 20 FWx" << 3;
        QTest::newRow("whole words") << "fd" << false << true << "FW 10 FW 20 fdx" << 2;
        QTest::newRow("match case") << "fd" << true << false << "Fd 10 FW 20 FWx" << 2;
        QTest::newRow("both") << "Fd" << true << true << "FW 10 fd 20 fdx" << 1;
        QTest::newRow("missing") << "bk" << false << false << "Fd 10 fd 20 fdx" << 0;
    }
    void findAndReplace() {
        QFETCH(QString, search);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, replaced);
        QFETCH(int, count);
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        replaceText(editor, "Fd 10 fd 20 fdx");
        FindReplaceDialog* find = editor->findDialog();
        find->setSearch(search, matchCase, wholeWord);
        find->setReplacement("FW");
        BoxAnswerer notFound(QMessageBox::Ok);
        QCOMPARE(find->replaceAll(), count);
        QCOMPARE(editor->text()->toPlainText(), replaced);
        // Failing to find anything is told in a box; a successful replacement shows none.
        QCOMPARE(notFound.texts.size(), count == 0 ? 1 : 0);
        // With nothing replaced, the undo below would take back the text put in by replaceText
        // instead.
        if (count == 0) return;
        editor->text()->undo(); // one step takes every replacement back
        QCOMPARE(editor->text()->toPlainText(), QString("Fd 10 fd 20 fdx"));
    }

    // Next goes from match to match and round from the start; Replace changes the match
    // that is selected and goes on to the next.
    void findNextGoesRoundAndReplaceTakesTheSelection() {
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        replaceText(editor, "fd 1 fd 2");
        editor->text()->moveCursor(QTextCursor::Start);
        FindReplaceDialog* find = editor->findDialog();
        find->setSearch("fd", false, true);
        find->setReplacement("bk");
        const auto selectedAt = [editor] { return editor->text()->textCursor().selectionStart(); };
        // The matches are at 0 and 5; the third search finds none further on and starts again from
        // the top.
        for (int expected : {0, 5, 0}) {
            editor->command("findNext")->trigger();
            QCOMPARE(selectedAt(), expected);
        }
        // The search has just come round to the match at 0, so that one is replaced and the
        // selection moves to the one at 5.
        QVERIFY(find->replaceCurrent());
        QCOMPARE(editor->text()->toPlainText(), QString("bk 1 fd 2"));
        QCOMPARE(selectedAt(), 5);
    }

    // A start-up file whose running fails: the copy runs again as a closed editor's text
    // would, and Yes opens it at the failed line.
    void failedLoadOffersTheFileAtTheError() {
        const QString path = files_.filePath("startup.lgo");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("print \"first\nto broken :x y\nend\n");
        file.close();
        BoxAnswerer yes(QMessageBox::Yes);
        loadFileByPath(path.toStdString());
        QTRY_VERIFY(newestEditor());
        QCOMPARE(yes.texts.size(), 1);
        TMyFileWindow* editor = newestEditor();
        // The plain title shows that the copy is being edited, not the start-up file under its own
        // name.
        QCOMPARE(editor->windowTitle(), QString("Editor"));
        QCOMPARE(caretLine(editor), 1);
        QVERIFY(editor->text()->document()->isModified());
        QVERIFY(!QFile::exists(QString::fromStdString(editorFilePath())));
    }

    void placementIsKeptAndTheFontIsEditFont() {
        LogicalFont font = UserSettings::forUser().readFont("EditFont");
        // A negative height is the size of the letters in pixels, so -21 must give a font of 21
        // pixels. It is stored before the editor opens, which takes its font from there.
        font.height = -21;
        UserSettings::forUser().writeFont("EditFont", font);
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        QCOMPARE(editor->text()->font().pixelSize(), 21);
        editor->setGeometry(QRect(40, 50, 400, 300));
        QVERIFY(editor->close());
        // The place is stored when the window closes, and the next editor must open with it.
        QCOMPARE(UserSettings::forUser().readPlacement("Editor", QRect()), QRect(40, 50, 400, 300));
        editor = editProcedures("[one]");
        QCOMPARE(editor->geometry(), QRect(40, 50, 400, 300));
    }

    void fontChoiceIsStoredAndKeepsTheModifiedMark() {
        TMyFileWindow* editor = editProcedures("[one]");
        QVERIFY(editor);
        QVERIFY(!editor->text()->document()->isModified());
        // Set up before the command, which blocks in the font dialog; the timer fires inside the
        // dialog's own event loop.
        QTimer::singleShot(20, [] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QFont chosen("Liberation Mono");
            chosen.setPointSize(12); // the chooser's sizes are points
            chosen.setBold(true);
            dialog->setCurrentFont(chosen);
            dialog->accept();
        });
        editor->command("font")->trigger();
        QCOMPARE(editor->text()->font().pointSize(), 12);
        QVERIFY(editor->text()->font().bold());
        // A new font changes how the text looks, not what it says, so closing must not ask to save
        // it.
        QVERIFY(!editor->text()->document()->isModified());
        const LogicalFont stored = UserSettings::forUser().readFont("EditFont");
        // At 96 dots an inch, 12 points are 12 * 96 / 72 = 16 pixels, stored as a negative height.
        QCOMPARE(stored.height, -16); // 12 points are 16 pixels
        QCOMPARE(stored.weight, 700);
        QCOMPARE(stored.faceName, QString("Liberation Mono"));
    }

    void unreadableFileGivesAnUntitledEditor() {
        BoxAnswerer ok(QMessageBox::Ok);
        // The path names a folder, made in the next line, so it exists but cannot be read as a
        // file.
        const QString path = files_.filePath("missing-folder");
        QVERIFY(QDir(files_.path()).mkpath("missing-folder"));
        TMyFileWindow* editor = TMyFileWindow::openOnFile(path, std::nullopt, false);
        QCOMPARE(ok.texts.size(), 1);
        QVERIFY(ok.texts[0].startsWith("Unable to read file"));
        QCOMPARE(editor->windowTitle(), QString("Editor - (Untitled)"));
        // The unreadable path must not be kept as the file name, or a later save would try to
        // write there.
        QVERIFY(editor->fileName().isEmpty());
        replaceText(editor, "words");
        QVERIFY(!editor->save()); // nowhere to write
    }
};

QTEST_MAIN(FileEditorTest)
#include "file_editor_test.moc"
