// The help window over the pages the build made for the English program, driven as a
// user would: keyword lookup, typing in the index, back and forward. Runs on the
// offscreen platform; the page of forward is saved as a picture beside the test.
#include "ui/help_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using kestrel::HelpIndex;
using kestrel::HelpWindow;

// Each test builds its own window over an index freshly loaded from the help folder, so neither
// visited pages nor search text carry over from one test to the next. The window is driven through
// showTopic, its buttons (found by object name) or key strokes. The outcome is read back as the
// bare file name of the browser's source, so the checks don't depend on where the help folder
// lies.
class HelpWindowTest : public QObject {
    Q_OBJECT

    static QString shownPage(const HelpWindow& window) {
        return window.browser()->source().fileName();
    }

  private slots:
    void keywordsLeadToTheirPagesAndUnknownWordsToTheIndex() {
        HelpWindow window(HelpIndex::load(KESTREL_HELP_FOLDER));
        // A keyword need not match its file name: FD leads to the page of forward, and word? to
        // wordp.html.
        const std::pair<const char*, const char*> cases[] = {
            {"forward", "forward.html"}, {"FD", "forward.html"},          {"word?", "wordp.html"},
            {"map", "map.html"},         {"nosuchword", "keywords.html"}, {"", "keywords.html"},
        };
        for (auto [keyword, page] : cases) {
            window.showTopic(keyword);
            QCOMPARE(shownPage(window), QString(page));
        }
        // Nothing here calls show(), so showTopic itself must have brought the window up.
        QVERIFY(window.isVisible());
        QVERIFY(window.browser()->toPlainText().contains("Index"));
    }

    void backAndForwardWalkThePagesSeen() {
        HelpWindow window(HelpIndex::load(KESTREL_HELP_FOLDER));
        window.show();
        auto* back = window.findChild<QPushButton*>("helpBack");
        auto* forward = window.findChild<QPushButton*>("helpForward");
        // No page has been left yet, so there is nothing to go back to.
        QVERIFY(!back->isEnabled());
        window.showTopic("repeat");
        window.showTopic("print");
        // The pages seen are repeat, then print; one step back lands on repeat and leaves print
        // ahead, which enables the forward button.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(shownPage(window), QString("repeat.html"));
        QVERIFY(forward->isEnabled());
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(shownPage(window), QString("print.html"));
        QTest::mouseClick(window.findChild<QPushButton*>("helpContents"), Qt::LeftButton);
        QCOMPARE(shownPage(window), QString("index.html"));
    }

    void typingNarrowsTheIndexAndEnterOpensTheFirstName() {
        HelpWindow window(HelpIndex::load(KESTREL_HELP_FOLDER));
        window.show();
        QTest::keyClicks(window.searchLine(), "REP");
        QListWidget* list = window.keywordList();
        int shown = 0;
        for (int row = 0; row < list->count(); ++row) {
            // Narrowing hides rows and keeps them in the list, so count() alone would not tell how
            // many names match.
            if (list->item(row)->isHidden()) continue;
            ++shown;
            QVERIFY(list->item(row)->text().startsWith("rep", Qt::CaseInsensitive));
        }
        QVERIFY(shown >= 2); // repcount, repeat
        // Typing also makes the first match current, and Return opens that one.
        QCOMPARE(list->currentItem()->text(), QString("repcount"));
        QTest::keyClick(window.searchLine(), Qt::Key_Return);
        QCOMPARE(shownPage(window), QString("repcount.html"));
        // Cleared so that the next search is zzz alone, which matches no name and falls back to
        // the index page.
        window.searchLine()->clear();
        QTest::keyClicks(window.searchLine(), "zzz");
        QTest::keyClick(window.searchLine(), Qt::Key_Return);
        QCOMPARE(shownPage(window), QString("keywords.html"));
    }

    void thePageOfForwardAsAPicture() {
        HelpWindow window(HelpIndex::load(KESTREL_HELP_FOLDER));
        window.showTopic("forward");
        // Only the saving is checked; the picture itself is compared with nothing.
        QVERIFY(window.grab().save(KESTREL_HELP_SCREENSHOT));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
