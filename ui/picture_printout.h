// Printing the picture: the part of the drawing surface inside the active area, as one
// page, stretched from its top-left corner to the area's size at the active area's
// turtle steps per inch (so 200 steps at 100 steps per inch are two inches on paper).
//
// The picture is reduced to the printing colour depth first (1, 4, 8, 16, 24 or 32 bits,
// the setting "PrintColorDepth", by default the smaller of the printer's and the
// display's). Print, Print Preview and printing to a PDF file all draw through
// printPicture, the body of the printout "Logo Picture".
#pragma once

#include "graphics/surface.h"
#include "ui/user_settings.h"

#include <QImage>
#include <QSize>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace kestrel {

// The active area's size on a device of the given dots per inch (integer division).
QSize printedSize(const StoredActiveArea& area, int dotsPerInchX, int dotsPerInchY);

// The whole surface at the given depth, and the rectangle of it the area covers.
QImage surfaceImage(const graphics::Surface& surface, int colourDepth);
QRect activeSourceRect(const graphics::Surface& surface, const StoredActiveArea& area);

// Draws the page; false with a text to show (captioned "Error") when it cannot.
bool printPicture(QPrinter& printer, const graphics::Surface& surface, const StoredActiveArea& area,
                  int colourDepth, QString& problem);

// The depth to print at on this printer: the setting, else the computed default.
int printingColourDepth(const UserSettings& settings, const QPrinter& printer);

// The Bitmap menu's Print and the preview: the printer dialog (or the preview window),
// then the page on the given printer (which keeps its set-up between prints); a failure
// is shown captioned "Error".
void printPictureWithDialog(QWidget* parent, QPrinter& printer, const graphics::Surface& surface,
                            const StoredActiveArea& area, const UserSettings& settings);
void previewPicture(QWidget* parent, QPrinter& printer, const graphics::Surface& surface,
                    const StoredActiveArea& area, const UserSettings& settings);

// The editor's Print: the printer dialog, then the text as the printout "Logo".
void printTextWithDialog(QWidget* parent, const QTextDocument* text);
void printText(QPrinter& printer, const QTextDocument* text);

} // namespace kestrel
