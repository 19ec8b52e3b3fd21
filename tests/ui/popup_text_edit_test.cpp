// The context menu shared by the text areas, on the offscreen platform.
#include "core/texts.h"
#include "ui/popup_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

using namespace kestrel;

namespace {

// Checks the menu of a text area from outside: itemTexts reads the captions in order, with "-" for
// a separator, while enabledItems reads the object names of the items that can be chosen. The
// tests trigger items through the menu's actions and look at the area's text afterwards, and one
// opens the menu with real mouse events. Each test or data row makes its own area, but the
// clipboard is shared by the whole program, so tests that depend on it fill it first.
QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions())
        texts << (item->isSeparator() ? QString("-") : item->text());
    return texts;
}

// The menu is never opened here, so its items must be brought up to date by hand before their
// state is read. Joining the names in menu order lets one string comparison check both which items
// are enabled and their order.
QString enabledItems(PopupTextEdit& area) {
    area.updateMenuItems();
    QStringList names;
    for (const QAction* item : area.menu()->actions())
        if (!item->isSeparator() && item->isEnabled()) names << item->objectName();
    return names.join(' ');
}

} // namespace

class PopupTextEditTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first test, so the texts are set up before any area builds its menu.
    void initTestCase() { initTexts(); }

    void fullMenuHoldsTheItemsInOrder() {
        PopupTextEdit area;
        QCOMPARE(itemTexts(*area.menu()),
                 (QStringList{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "Select All", "-",
                              "Topic Search"}));
    }

    void itemsAreEnabledFromTheAreasState_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty") << "" << false << false << ""
                               << "topicSearch";
        QTest::newRow("empty, clipboard") << "" << false << false << "x"
                                          << "paste topicSearch";
        QTest::newRow("typed") << "fd 10" << false << false << ""
                               << "undo selectAll topicSearch";
        QTest::newRow("selected") << "fd 10" << true << false << "x"
                                  << "undo cut copy paste delete selectAll topicSearch";
        // Text was typed and the clipboard is filled as in the row above, yet read-only drops
        // every item that would change the text: undo, cut, paste and delete.
        QTest::newRow("read-only, selected") << "fd 10" << true << true << "x"
                                             << "copy selectAll topicSearch";
    }
    void itemsAreEnabledFromTheAreasState() {
        QFETCH(QString, text);
        QFETCH(bool, select);
        QFETCH(bool, readOnly);
        QFETCH(QString, clipboard);
        QFETCH(QString, enabled);
        QApplication::clipboard()->setText(clipboard);
        PopupTextEdit area;
        area.show();
        // Typed key by key because setPlainText would reset the undo history, and the rows with
        // text expect undo to be enabled.
        QTest::keyClicks(&area, text);
        if (select) area.selectAll();
        // Set only after the typing, since a read-only area would ignore the keys.
        area.setReadOnly(readOnly);
        QCOMPARE(enabledItems(area), enabled);
    }

    void itemsActOnTheSelection() {
        PopupTextEdit area;
        area.setPlainText("print \"old");
        QTextCursor cursor = area.textCursor();
        // Position 7 is just past the quote mark (five letters, a blank, the quote), so 7 to 10
        // selects old and leaves the quote in place.
        cursor.setPosition(7);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        area.setTextCursor(cursor);
        // The clipboard offers two differing forms, so the result tells which was pasted: new is
        // the plain text, bold would be the HTML. The clipboard takes ownership of the object, so
        // it is not deleted here.
        auto* mime = new QMimeData;
        mime->setHtml("<b>bold</b>");
        mime->setText("new");
        QApplication::clipboard()->setMimeData(mime);
        area.menu()->findChild<QAction*>("paste")->trigger();
        QCOMPARE(area.toPlainText(), QString("print \"new"));
        area.menu()->findChild<QAction*>("selectAll")->trigger();
        area.menu()->findChild<QAction*>("delete")->trigger();
        QCOMPARE(area.toPlainText(), QString());
        // One undo takes back the deletion alone, so the pasted text returns and not the earlier
        // old.
        area.menu()->findChild<QAction*>("undo")->trigger();
        QCOMPARE(area.toPlainText(), QString("print \"new"));
    }

    // The menu comes up on the release of the right button, where the pointer is.
    void rightReleaseOpensTheMenuAtThePointer() {
        PopupTextEdit area;
        area.setPlainText("fd 10");
        area.resize(200, 100);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QPoint at(30, 20);
        QTest::mousePress(area.viewport(), Qt::RightButton, {}, at);
        QVERIFY(!area.menu()->isVisible());
        QPoint openedAt;
        // Queued before the release, because the comparison below follows it directly: the timer
        // has to fire while the release is still being handled with the menu up. It notes the
        // position before closing the menu.
        QTimer::singleShot(0, [&] {
            openedAt = area.menu()->pos();
            area.menu()->close();
        });
        QTest::mouseRelease(area.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(openedAt, area.viewport()->mapToGlobal(at));
    }

    void emptyVariantHoldsWhatItsOwnerPutsIn() {
        PopupTextEdit area(nullptr, PopupTextEdit::MenuItems::Empty);
        QVERIFY(area.menu()->actions().isEmpty());
        area.menu()->addAction("Copy");
        QCOMPARE(itemTexts(*area.menu()), QStringList{"Copy"});
    }
};

QTEST_MAIN(PopupTextEditTest)
#include "popup_text_edit_test.moc"
