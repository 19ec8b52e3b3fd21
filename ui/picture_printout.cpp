/*
 * Turns the drawing surface into an image at a chosen colour depth and paints the part inside the
 * active area onto a printer page. Print and preview both reach printPicture, one after its dialog
 * is accepted, the other whenever the preview asks for its page, and both work out the depth from
 * the printer actually in use. The last two functions print an editor's text and share nothing
 * with the picture's path.
 */
#include "ui/picture_printout.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace kestrel {

namespace {

// Depths without a case of their own, 32 among them, return the image unchanged.
QImage atDepth(const QImage& image, int depth) {
    switch (depth) {
    case 1: return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case 4:
    case 8: {
        // A depth of 4 keeps 16 colours; both are indexed images.
        QImage indexed =
            image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        if (depth == 4 && indexed.colorCount() > 16)
            indexed = image.convertToFormat(QImage::Format_RGB444)
                          .convertToFormat(QImage::Format_Indexed8,
                                           Qt::ThresholdDither | Qt::AvoidDither);
        return indexed;
    }
    case 16: return image.convertToFormat(QImage::Format_RGB16);
    case 24: return image.convertToFormat(QImage::Format_RGB888);
    default: return image;
    }
}

void showPrintProblem(QWidget* parent, const QString& problem) {
    QMessageBox::critical(parent, qtText(localise("Error")), problem);
}

} // namespace

// An area from -100 to 100 at 100 steps per inch on a 300 dpi device gives 200 * 300 / 100 = 600
// dots. Multiplying before dividing keeps fractions of an inch, and 64-bit arithmetic keeps the
// product from overflowing. Steps below 1 count as 1, which rules out a division by zero, and a
// reversed area comes out as size 0.
QSize printedSize(const StoredActiveArea& area, int dotsPerInchX, int dotsPerInchY) {
    const std::int64_t steps = std::max<std::int64_t>(1, area.stepsPerInch);
    const std::int64_t across = (std::int64_t{area.xHigh} - area.xLow) * dotsPerInchX / steps;
    const std::int64_t up = (std::int64_t{area.yHigh} - area.yLow) * dotsPerInchY / steps;
    const auto clampSize = [](std::int64_t v) {
        return int(std::clamp<std::int64_t>(v, 0, 1 << 24));
    };
    return {clampSize(across), clampSize(up)};
}

// The copy goes row by row because each side finds its own row starts. The top byte is forced to
// 0xFF, as Format_RGB32 expects. A picture without width or height gives a null image, which
// printPicture reports.
QImage surfaceImage(const graphics::Surface& surface, int colourDepth) {
    const graphics::Picture& picture = surface.picture();
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const graphics::Pixel* from = picture.row(y);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            to[x] = 0xFF000000u | from[x];
    }
    return atDepth(image, colourDepth);
}

// Turtle y grows upwards and image rows grow downwards, so the top edge comes from yHigh. With the
// centre at (500, 400) and an area of -100..100 by -50..50, the rectangle starts at (400, 350) and
// measures 200 by 100.
QRect activeSourceRect(const graphics::Surface& surface, const StoredActiveArea& area) {
    return {area.xLow + surface.centreX(), surface.centreY() - area.yHigh, area.xHigh - area.xLow,
            area.yHigh - area.yLow};
}

bool printPicture(QPrinter& printer, const graphics::Surface& surface, const StoredActiveArea& area,
                  int colourDepth, QString& problem) {
    // 3. The whole surface at the printing depth.
    const QImage image = surfaceImage(surface, colourDepth);
    // Checked before the painter begins, so that a missing image starts no print job.
    if (image.isNull()) {
        problem = qtText(localise("Cannot extract image"));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        problem = qtText(localise("Cannot draw image"));
        return false;
    }
    // 4. The active area, stretched to its printed size at the page's top-left corner.
    painter.setBackground(Qt::white);
    painter.setPen(Qt::black);
    const QSize size = printedSize(area, printer.logicalDpiX(), printer.logicalDpiY());
    painter.drawImage(QRect(QPoint(0, 0), size), image, activeSourceRect(surface, area));
    return painter.end();
}

// A stored depth of 8 is used as it is, while a stored 12 is not on the list and gives way to the
// computed depth. Without a screen the display counts as 32 bits deep.
int printingColourDepth(const UserSettings& settings, const QPrinter& printer) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int display = screen ? screen->depth() : 32;
    const int computed = defaultPrintColorDepth(printer.depth(), display);
    const int stored = settings.readInteger("PrintColorDepth", computed);
    // Only the depths a picture can be printed at; anything else takes the computed one.
    for (int depth : {1, 4, 8, 16, 24, 32})
        if (stored == depth) return stored;
    return computed;
}

void printPictureWithDialog(QWidget* parent, QPrinter& printer, const graphics::Surface& surface,
                            const StoredActiveArea& area, const UserSettings& settings) {
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    QString problem;
    // The depth is worked out only after the dialog, since the user may have picked another
    // printer there.
    if (!printPicture(printer, surface, area, printingColourDepth(settings, printer), problem))
        showPrintProblem(parent, problem);
}

void previewPicture(QWidget* parent, QPrinter& printer, const graphics::Surface& surface,
                    const StoredActiveArea& area, const UserSettings& settings) {
    QPrintPreviewDialog preview(&printer, parent);
    QString problem;
    // The preview can ask for its page more than once, for instance after a change of page set-up.
    // The handler therefore only records a problem, and the message appears once, after the window
    // closes. The captured references stay valid because exec does not return before then.
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            printPicture(*target, surface, area, printingColourDepth(settings, *target), problem);
        });
    preview.exec();
    if (!problem.isEmpty()) showPrintProblem(parent, problem);
}

// ---- the editor's text ------------------------------------------------------------------

void printTextWithDialog(QWidget* parent, const QTextDocument* text) {
    // A new printer each time, so the text's print settings do not carry over to the next print or
    // to the picture's printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(qtText(localise("Logo")));
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    printText(printer, text);
}

void printText(QPrinter& printer, const QTextDocument* text) {
    // A copy: printing lays the document out for the page, which the editor's must not be.
    std::unique_ptr<QTextDocument> page(text->clone());
    page->setDefaultFont(text->defaultFont());
    page->print(&printer);
}

} // namespace kestrel
