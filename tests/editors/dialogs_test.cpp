// The colour, pen-size and active-area dialogs and printing the picture, on the offscreen
// platform.
#include "core/texts.h"
#include "graphics/surface.h"
#include "ui/active_area_dialog.h"
#include "ui/color_dialog.h"
#include "ui/picture_printout.h"
#include "ui/size_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

// Drives the dialogs by their widgets and records the instructions they would run. Each dialog
// gets recorder() in place of the commander, so a test compares the lines gathered in ran with
// those expected.
class DialogsTest : public QObject {
    Q_OBJECT

  private:
    std::vector<std::string> ran;
    // The callback holds a pointer to this test object, which must outlive the dialogs given it.
    CommanderLineRunner recorder() {
        return [this](const std::string& line) { ran.push_back(line); };
    }

    // A missing button is recorded as a failure, but QVERIFY returns only from this helper: the
    // calling test goes on.
    static void click(QWidget* dialog, const char* name) {
        auto* button = dialog->findChild<QPushButton*>(name);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Runs answer on the next modal window to appear (a dialog's exec, a message box).
    static void whenModal(std::function<void(QWidget*)> answer) {
        // Must be called before the code that blocks in a modal window: the timer then fires
        // inside that window's own event loop. While no modal window is up, it sets itself again
        // for the next turn of the loop.
        QTimer::singleShot(0, [answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return whenModal(answer);
            answer(modal);
        });
    }

  private slots:
    void initTestCase() { initTexts(); }
    void init() { ran.clear(); }

    void colourSwatchAndApplyRunTheInstruction() {
        // Apply runs the instruction and leaves the dialog open, so this test deletes the dialog
        // itself.
        auto* dialog = new TColorDialog(nullptr, {0, 0, 0}, "Pen Color", "setpencolor", recorder());
        dialog->show();
        // Swatch 4 is red, so the bars must go to 255, 0 and 0.
        QTest::mouseClick(dialog->swatch(4), Qt::LeftButton);
        QCOMPARE(dialog->bar(0)->value(), 255);
        QCOMPARE(dialog->bar(1)->value(), 0);
        click(dialog, "apply");
        QCOMPARE(ran, std::vector<std::string>{"SETPENCOLOR [255 0 0]"});
        QVERIFY(dialog->isVisible());
        delete dialog;
    }

    void colourBarsAndOkRunAndClose() {
        // A QPointer turns null when its object is deleted, which is how the test sees that OK did
        // more than hide the dialog.
        QPointer<TColorDialog> dialog =
            new TColorDialog(nullptr, {0, 0, 0}, "Flood Color", "setfloodcolor", recorder());
        dialog->show();
        dialog->bar(1)->setValue(128);
        QCOMPARE(dialog->chosen(), (graphics::Rgb{0, 128, 0}));
        click(dialog, "ok");
        QCOMPARE(ran, std::vector<std::string>{"SETFLOODCOLOR [0 128 0]"});
        QTRY_VERIFY(dialog.isNull()); // closed and deleted: the frame's slot is free
    }

    void colourCancelRunsNothing() {
        QPointer<TColorDialog> dialog =
            new TColorDialog(nullptr, {1, 2, 3}, "Screen Color", "setscreencolor", recorder());
        dialog->show();
        QCOMPARE(dialog->bar(2)->value(), 3);
        // Changes the colour first, so that cancelling has a choice to throw away.
        QTest::mouseClick(dialog->swatch(1), Qt::LeftButton);
        dialog->reject();
        // The deletion may come on a later turn of the event loop, so this waits for it.
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(ran.empty());
    }

    void sizeDialogKeepsTheBarWithinItsRange() {
        auto* dialog = new TSizeDialog(nullptr, 3, 3, recorder());
        dialog->show();
        QCOMPARE(dialog->bar()->value(), 3);
        // The bar runs from 1 to 32: 0 is raised to 1, and 40 further down is lowered to 32.
        dialog->bar()->setValue(0);
        QCOMPARE(dialog->bar()->value(), 1);
        dialog->bar()->setValue(40);
        QCOMPARE(dialog->bar()->value(), 32);
        // Swatch 6 is 16 wide; the sample and the bar must both follow it.
        QTest::mouseClick(dialog->swatch(6), Qt::LeftButton);
        QCOMPARE(dialog->sample()->penWidth(), 16);
        QCOMPARE(dialog->bar()->value(), 16);
        click(dialog, "apply");
        dialog->bar()->setValue(5);
        click(dialog, "ok");
        QCOMPARE(ran, (std::vector<std::string>{"SETPENSIZE 16", "SETPENSIZE 5"}));
        // A pen wider than the bar goes is kept when OK is pressed untouched.
        auto* wide = new TSizeDialog(nullptr, 40, 40, recorder());
        wide->show();
        QCOMPARE(wide->bar()->value(), 32);
        click(wide, "ok");
        QCOMPARE(ran.back(), std::string("SETPENSIZE 40"));
    }

    void activeAreaResetShowsTheWholeSurface() {
        // Starts from an area unlike the one expected, so that reset has something to change. A
        // surface of 1000 by 1000 then gives -500 to 500 both ways.
        CPrinterAreaWindow dialog(nullptr, {-1, 1, -1, 1, 7}, 1000, 1000);
        QCOMPARE(dialog.field(CPrinterAreaWindow::XLow)->text(), "-1");
        dialog.reset();
        const QStringList expected = {"-500", "500", "-500", "500", "125"};
        for (int i = 0; i < CPrinterAreaWindow::kFieldCount; ++i)
            QCOMPARE(dialog.field(CPrinterAreaWindow::Field(i))->text(), expected[i]);
        dialog.field(CPrinterAreaWindow::Steps)->setText("many");
        // A field that does not hold a number makes the whole area empty instead of giving a
        // partial one.
        QVERIFY(!dialog.typedArea());
    }

    void activeAreaBadInputReopensTheDialog() {
        // Fills two of the fields and presses OK. The other fields keep what the dialog shows.
        const auto type = [](QWidget* modal, const char* xLow, const char* steps) {
            modal->findChild<QLineEdit*>("xlow")->setText(xLow);
            modal->findChild<QLineEdit*>("steps")->setText(steps);
            click(modal, "ok");
        };
        int badInputs = 0;
        // Each answer arranges the next one before it returns, following the windows in turn:
        // dialog, message box, dialog, message box, dialog. It is all set up before
        // chooseActiveArea, which does not return until the last dialog is accepted.
        whenModal([&](QWidget* first) {
            type(first, "600", "100"); // x-low beyond x-high
            whenModal([&](QWidget* box) {
                ++badInputs;
                QCOMPARE(box->windowTitle(), QString("Active Area"));
                static_cast<QMessageBox*>(box)->accept();
                whenModal([&](QWidget* again) {
                    // The reopened dialog shows the refused value, so the user can correct it
                    // instead of starting again.
                    QCOMPARE(again->findChild<QLineEdit*>("xlow")->text(), QString("600"));
                    type(again, "-100", "few"); // not a number
                    whenModal([&](QWidget* secondBox) {
                        ++badInputs;
                        static_cast<QMessageBox*>(secondBox)->accept();
                        whenModal([&](QWidget* last) { type(last, "-100", "50"); });
                    });
                });
            });
        });
        const std::optional<StoredActiveArea> area =
            chooseActiveArea(nullptr, {-500, 500, -500, 500, 125}, 1000, 1000);
        QCOMPARE(badInputs, 2);
        QVERIFY(area);
        QCOMPARE(area->xLow, -100);
        // Never typed by the test, so it is still the value passed in.
        QCOMPARE(area->xHigh, 500);
        QCOMPARE(area->stepsPerInch, 50);
    }

    void printedSizeFollowsStepsPerInch() {
        QCOMPARE(printedSize({-100, 100, -50, 50, 100}, 600, 300), QSize(1200, 300));
        QCOMPARE(printedSize({0, 7, 0, 7, 2}, 1, 1), QSize(3, 3));
    }

    // A red square in the middle of the active area, printed to PDF: one page, and the
    // page shows the square at the top-left corner, two inches wide.
    void printingToPdfShowsThePicture() {
        graphics::Surface surface(400, 400);
        // The middle of the surface is at 200, so the square reaches 50 steps to each side of it.
        for (int y = 150; y < 250; ++y)
            for (int x = 150; x < 250; ++x)
                surface.picture().setPixel({x, y}, 0xFF0000);
        const StoredActiveArea area{-100, 100, -100, 100, 100}; // 200 steps: 2 inches

        QTemporaryDir dir;
        const QString pdf = dir.filePath("picture.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Without margins the active area starts at the corner of the page, which the positions
        // probed below rely on.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QString problem;
        QVERIFY(printPicture(printer, surface, area, 24, problem));

        QProcess info;
        info.start("pdfinfo", {pdf});
        // Needs the pdfinfo program, and pdftoppm further down; a program that cannot be started
        // fails the test here.
        QVERIFY(info.waitForFinished());
        QVERIFY(
            QString(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

        QProcess render;
        // With -singlefile the picture is named page.png, without a page number.
        render.start("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
        QVERIFY(render.waitForFinished());
        QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        // At 50 dots per inch the area is 100 × 100 dots: white, the square from 25 to 75.
        // The page's image passes through the PDF's own colour handling: near is enough.
        const auto probe = [&](int x, int y, QColor expected) {
            const QColor c = page.pixelColor(x, y);
            return std::abs(c.red() - expected.red()) < 8 &&
                   std::abs(c.green() - expected.green()) < 8 &&
                   std::abs(c.blue() - expected.blue()) < 8;
        };
        QVERIFY(probe(50, 50, Qt::red));
        // Close to the square's lower left corner, so a square drawn too small would miss it.
        QVERIFY(probe(30, 70, Qt::red));
        QVERIFY(probe(10, 10, Qt::white));
        QVERIFY(probe(90, 50, Qt::white));
        QVERIFY(probe(150, 50, Qt::white)); // beyond the two inches: nothing printed
        QVERIFY(probe(50, 150, Qt::white));
    }
};

} // namespace kestrel

QTEST_MAIN(kestrel::DialogsTest)
#include "dialogs_test.moc"
