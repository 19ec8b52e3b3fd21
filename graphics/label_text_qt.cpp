// The label text rasteriser: the one file that draws text, through QtGui with fontconfig
// (no display needed). Built as the module libkestrel_text.so (see text_module.h).
//
// Text is drawn without anti-aliasing into a grey-scale image, so each pixel is text or
// not; the image is the text's box turned by the escapement about its top-left corner.
#include "graphics/text_module.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Families that fontconfig takes for the common faces by metric-compatible aliases; a
// program written for those faces finds them by their own names.
struct FaceAlias {
    const char* face;
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

constexpr std::int64_t kMaxMaskPixels = std::int64_t{1} << 26;
constexpr int kMostFontHeight = 4000;

// Drops the toolkit's start-up notices (no runtime directory and the like), which would
// otherwise land on the console's standard error.
void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Fonts need the GUI side of the toolkit: without an application object (console mode)
// one is made with the offscreen platform; another kind of application object leaves
// fonts unavailable.
bool fontsAvailable() {
    if (auto* app = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(app);
    static int argc = 3;
    static char name[] = "kestrel";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
    // Kept to the end of the process: tearing it down at exit races the toolkit's own
    // clean-up.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    qInstallMessageHandler(previous);
    return true;
}

QString qtText(const char* utf8, std::size_t length) {
    return QString::fromUtf8(utf8, qsizetype(length));
}

char* copyOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    char* out = static_cast<char*>(std::malloc(std::size_t(bytes.size()) + 1));
    if (out) std::memcpy(out, bytes.constData(), std::size_t(bytes.size()) + 1);
    return out;
}

QString familyFor(const QString& face) {
    for (const FaceAlias& alias : kFaceAliases)
        if (face.compare(QString::fromLatin1(alias.face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(alias.family);
    return face;
}

QFont qtFont(const KestrelTextFont& font) {
    QFont f(familyFor(QString::fromUtf8(font.face)));
    f.setStyleStrategy(QFont::NoAntialias);
    f.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    const int height = font.height == 0 ? 16 : std::min(std::abs(font.height), kMostFontHeight);
    f.setPixelSize(std::max(height, 1));
    if (font.height > 0) {
        // A positive height is the cell: scale the em size so ascent + descent fit it.
        const QFontMetrics metrics(f);
        if (metrics.height() > 0)
            f.setPixelSize(
                std::max(1, int(std::lround(double(height) * height / metrics.height()))));
    }
    if (font.width > 0) {
        const QFontMetrics metrics(f);
        const int average = metrics.averageCharWidth();
        if (average > 0) f.setStretch(std::clamp(font.width * 100 / average, 1, 4000));
    }
    return f;
}

bool sameLook(const KestrelTextFont& a, const QString& aFace, const KestrelTextFont& b) {
    return aFace == QString::fromUtf8(b.face) && a.height == b.height && a.width == b.width &&
           a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut;
}

// Labels come many at a time in one font: it is resolved once, until it changes.
const QFont& cachedFont(const KestrelTextFont& font) {
    static std::optional<KestrelTextFont> key;
    static QString keyFace;
    static QFont resolved;
    if (!key || !sameLook(*key, keyFace, font)) {
        resolved = qtFont(font);
        key = font;
        keyFace = QString::fromUtf8(font.face);
    }
    return resolved;
}

} // namespace

extern "C" {

int kestrel_text_measure(const KestrelTextFont* font, const char* text, std::size_t length,
                         int* width, int* height) {
    if (!fontsAvailable()) return 0;
    const QFontMetrics metrics(cachedFont(*font));
    *width = metrics.horizontalAdvance(qtText(text, length));
    // A positive height asks for that cell, which the face is scaled to; its rounded
    // ascent and descent may add up a pixel off, the cell itself is what was asked for.
    *height = font->height > 0 ? std::min(font->height, kMostFontHeight) : metrics.height();
    return 1;
}

int kestrel_text_render(const KestrelTextFont* font, const char* text, std::size_t length,
                        unsigned char** mask, int* width, int* height, int* originX, int* originY) {
    if (length == 0 || !fontsAvailable()) return 0;
    const QFont& f = cachedFont(*font);
    const QFontMetrics metrics(f);
    const QString string = qtText(text, length);
    const QRect box(0, 0, std::max(1, metrics.horizontalAdvance(string)), metrics.height());
    // The escapement turns the text counter-clockwise on the screen, about its top-left.
    QTransform turn;
    turn.rotate(-font->escapement / 10.0);
    const QRect turned = turn.mapRect(QRectF(box)).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (std::int64_t{turned.width()} * turned.height() > kMaxMaskPixels) return 0;
    QImage image(turned.size(), QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.translate(-turned.left(), -turned.top());
    painter.setTransform(turn, true);
    painter.drawText(0, metrics.ascent(), string);
    painter.end();
    const std::size_t w = std::size_t(image.width());
    auto* out = static_cast<unsigned char*>(std::malloc(w * std::size_t(image.height())));
    if (!out) return 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (std::size_t x = 0; x < w; ++x)
            out[std::size_t(y) * w + x] = line[x] >= 128 ? 1 : 0;
    }
    *mask = out;
    *width = image.width();
    *height = image.height();
    *originX = -turned.left();
    *originY = -turned.top();
    return 1;
}

char* kestrel_text_families() {
    if (!fontsAvailable()) return nullptr;
    return copyOut(QFontDatabase::families().join(QLatin1Char('\n')));
}

char* kestrel_text_find_family(const char* utf8Name) {
    if (!fontsAvailable()) return nullptr;
    const QString name = QString::fromUtf8(utf8Name);
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0) return copyOut(family);
    for (const FaceAlias& alias : kFaceAliases)
        if (name.compare(QString::fromLatin1(alias.face), Qt::CaseInsensitive) == 0 &&
            families.contains(QString::fromLatin1(alias.family)))
            return copyOut(QString::fromLatin1(alias.face));
    return nullptr;
}

void kestrel_text_free(void* buffer) {
    std::free(buffer);
}

int kestrel_text_make_application() {
    return fontsAvailable() ? 1 : 0;
}
}
