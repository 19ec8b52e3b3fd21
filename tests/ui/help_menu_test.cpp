// Help as the desktop program gives it: `help "word` typed in the commander, F1 in the
// input line and every item of the Help menu. Runs on the offscreen platform from a folder
// laid out as the installed program's (its help pages, library, examples and release
// notes beside it, see CMakeLists.txt); the system's viewer is replaced by a recorder, so
// Examples and Release Notes are checked to ask for the right file without opening it.
#include "core/interpreter.h"
#include "core/run_state.h"
#include "devices/logo_windows.h"
#include "ui/action_registry.h"
#include "ui/commander_window.h"
#include "ui/desktop_host.h"
#include "ui/desktop_program.h"
#include "ui/help_window.h"
#include "ui/main_frame.h"
#include "ui/popup_text_edit.h"
#include "ui/startup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace kestrel;

// Stands in for the system's viewer of files.
class OpenedUrls : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class HelpMenuTest : public QObject {
    Q_OBJECT

    DesktopHost host_;
    ProgramOptions options_;
    std::unique_ptr<DesktopSession> session_;
    OpenedUrls viewer_;
    // The boxes that came up while the watch ran: their icon and title.
    QList<std::pair<QMessageBox::Icon, QString>> boxes_;
    bool watching_ = false;

    MainFrame& frame() { return session_->frame(); }
    CommanderWindow& commander() { return *frame().commander(); }
    QString history() { return commander().history()->toPlainText(); }
    void type(const QString& line) {
        QTest::keyClicks(commander().input(), line);
        QTest::keyClick(commander().input(), Qt::Key_Return);
    }
    static QString shownPage() {
        HelpWindow* window = HelpWindow::current();
        if (!window || !window->isVisible()) return QString();
        return window->browser()->source().fileName();
    }

    // Notes and dismisses every box that shows while watching, so that none waits.
    void watchForBoxes() {
        if (!watching_) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box && box->isVisible()) {
            boxes_.append({box->icon(), box->windowTitle()});
            box->done(QMessageBox::Ok);
        }
        QTimer::singleShot(10, this, &HelpMenuTest::watchForBoxes);
    }
    void startWatching() {
        boxes_.clear();
        watching_ = true;
        watchForBoxes();
    }

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QDesktopServices::setUrlHandler("file", &viewer_, "open");
        // As the desktop program does: the windows Logo builds are its own.
        addProgramModule({devices::registerLogoWindowPrimitives, devices::finishLogoWindows});
        prepareProgram(options_, host_);
    }
    void init() {
        session_ = std::make_unique<DesktopSession>(host_, options_);
        QVERIFY(QTest::qWaitForWindowExposed(&frame()));
        QTest::qWait(20); // the first idle step: the start-up steps
        commander().clearHistory();
        viewer_.urls.clear();
        startWatching();
    }
    void cleanup() {
        watching_ = false;
        runTopLevelLine("erase contents cs");
        gFlags.workspaceModified = false;
        session_.reset();
    }
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler("file");
        finishProgram(options_);
    }

    void helpTypedInTheCommanderOpensThePageOrTheIndex() {
        const std::pair<const char*, const char*> cases[] = {
            {"help \"forward", "forward.html"},
            {"help \"FD", "forward.html"},
            {"help \"nosuchword", "keywords.html"},
            {"help \"repeat", "repeat.html"},
        };
        for (auto [line, page] : cases) {
            type(line);
            QCOMPARE(shownPage(), QString(page));
        }
        // Nothing but the typed lines: no error in the commander, no box.
        QCOMPARE(history(), QString("help \"forward\nhelp \"FD\nhelp \"nosuchword\nhelp \"repeat"));
        QVERIFY(boxes_.isEmpty());
    }

    void f1InTheInputLineGivesHelpOnTheSelectedWord() {
        QLineEdit* input = commander().input();
        const struct {
            const char* text;
            int start, length;
            const char* page;
        } cases[] = {
            {"forward 100", 0, 7, "forward.html"},      // the word itself
            {"repeat 4 [fd 10]", 0, 16, "repeat.html"}, // the first word of a selection
            {"  print 3", 0, 9, "print.html"},          // leading blanks skipped
            {"forward 100", 0, 0, "keywords.html"},     // no selection: the index
            {"blah 1", 0, 4, "keywords.html"},          // no page: the index
        };
        for (const auto& c : cases) {
            input->setText(c.text);
            input->setFocus();
            if (c.length > 0)
                input->setSelection(c.start, c.length);
            else
                input->deselect();
            QTest::keyClick(input, Qt::Key_F1);
            QVERIFY2(shownPage() == c.page, c.text);
            HelpWindow::current()->hide();
            QCOMPARE(input->text(), QString(c.text)); // the line typed so far is kept
        }
        QVERIFY(boxes_.isEmpty());
    }

    // Topic Search of a text area's menu, F1 in it, and the history's own Topic Search.
    void topicSearchInTextAreasGivesHelpOnTheSelectedWord() {
        PopupTextEdit area;
        area.setPlainText("  repeat 4 [fd 10]");
        area.show();
        area.selectAll();
        area.menu()->findChild<QAction*>("topicSearch")->trigger();
        QCOMPARE(shownPage(), QString("repeat.html"));
        HelpWindow::current()->hide();
        area.moveCursor(QTextCursor::End);
        QTest::keyClick(&area, Qt::Key_F1);
        QCOMPARE(shownPage(), QString("keywords.html"));
        HelpWindow::current()->hide();

        type("print \"forward");
        auto* history = dynamic_cast<PopupTextEdit*>(commander().history());
        QVERIFY(history);
        QTextCursor cursor = history->document()->find("forward");
        history->setTextCursor(cursor);
        history->menu()->actions().last()->trigger();
        QCOMPARE(shownPage(), QString("forward.html"));
        QVERIFY(boxes_.isEmpty());
    }

    void everyHelpMenuItemOpensSomethingWithoutAnErrorBox() {
        const std::pair<Command, const char*> pages[] = {
            {Command::HelpIndex, "keywords.html"},
            {Command::HelpToEnglish, "to-english.html"},
            {Command::HelpFromEnglish, "from-english.html"},
            {Command::HelpTutorial, "where-to-start.html"},
        };
        for (auto [command, page] : pages) {
            if (HelpWindow::current()) HelpWindow::current()->hide();
            frame().actions().trigger(command);
            QCOMPARE(shownPage(), QString(page));
        }

        frame().actions().trigger(Command::HelpDemo);
        QVERIFY2(history().contains("Logo can draw shapes...") &&
                     history().contains("...and make snowflakes."),
                 qPrintable(history()));

        frame().actions().trigger(Command::HelpExamples);
        frame().actions().trigger(Command::HelpReleaseNotes);
        QCOMPARE(viewer_.urls.size(), 2);
        QVERIFY(viewer_.urls[0].toLocalFile().endsWith("/examples/index.html"));
        QVERIFY(viewer_.urls[1].toLocalFile().endsWith("/kestrel.txt"));
        for (const QUrl& url : viewer_.urls)
            QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(url.toString()));
        QVERIFY(boxes_.isEmpty());

        // The about items open their own boxes, which are not warnings.
        frame().actions().trigger(Command::HelpAbout);
        frame().actions().trigger(Command::HelpAboutSecond);
        QCOMPARE(boxes_.size(), 2);
        QCOMPARE(boxes_[0].second, QString("About Kestrel"));
        QCOMPARE(boxes_[1].second, QString("About This Build"));
        for (const auto& box : boxes_)
            QVERIFY(box.first != QMessageBox::Warning && box.first != QMessageBox::Critical);
        // No line of the history is an error.
        QVERIFY2(!history().contains("I don't know how"), qPrintable(history()));
    }

    void theWindowExampleRunsInTheDesktopProgram() {
        type("load \"examples/windows.lgo");
        QVERIFY2(!history().contains("Stopping"), qPrintable(history()));
        type("print scrollbarget \"sides");
        QVERIFY2(history().endsWith("\n5"), qPrintable(history()));
        type("windowdelete \"maker");
        QVERIFY2(!history().contains("Stopping"), qPrintable(history()));
    }
};

QTEST_MAIN(HelpMenuTest)
#include "help_menu_test.moc"
