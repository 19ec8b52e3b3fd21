#include "graphics/label_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrel::graphics {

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

// Drops the toolkit's start-up notices (no runtime directory and the like), which would
// otherwise land on the console's standard error.
void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

bool fontsAvailable() {
    if (auto* app = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(app);
    static int argc = 3;
    static char name[] = "kestrel";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return true;
}

QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string utf8Of(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), std::size_t(bytes.size())};
}

QString familyFor(const std::string& face) {
    for (const FaceAlias& alias : kFaceAliases)
        if (QString::fromLatin1(alias.face).compare(qtText(face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(alias.family);
    return qtText(face);
}

QFont qtFont(const LabelFont& font) {
    QFont f(familyFor(font.face));
    f.setStyleStrategy(QFont::NoAntialias);
    f.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    const int height = font.height == 0 ? 16 : std::min(std::abs(font.height), 4000);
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

} // namespace

std::optional<TextExtent> measureText(const LabelFont& font, std::string_view utf8) {
    if (!fontsAvailable()) return std::nullopt;
    const QFontMetrics metrics(qtFont(font));
    return TextExtent{metrics.horizontalAdvance(qtText(utf8)), metrics.height()};
}

std::optional<TextMask> renderText(const LabelFont& font, std::string_view utf8) {
    if (utf8.empty() || !fontsAvailable()) return std::nullopt;
    const QFont f = qtFont(font);
    const QFontMetrics metrics(f);
    const QString text = qtText(utf8);
    const QRect box(0, 0, std::max(1, metrics.horizontalAdvance(text)), metrics.height());
    // The escapement turns the text counter-clockwise on the screen, about its top-left.
    QTransform turn;
    turn.rotate(-font.escapement / 10.0);
    const QRect turned = turn.mapRect(QRectF(box)).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (std::int64_t{turned.width()} * turned.height() > (std::int64_t{1} << 26))
        return std::nullopt;
    QImage image(turned.size(), QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.translate(-turned.left(), -turned.top());
    painter.setTransform(turn, true);
    painter.drawText(0, metrics.ascent(), text);
    painter.end();
    TextMask mask{image.width(), image.height(), -turned.left(), -turned.top(), {}};
    mask.covered.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < mask.width; ++x)
            mask.covered[std::size_t(y) * mask.width + x] = line[x] >= 128 ? 1 : 0;
    }
    return mask;
}

std::vector<std::string> fontFamilies() {
    std::vector<std::string> names;
    if (!fontsAvailable()) return names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(utf8Of(family));
    return names;
}

std::optional<std::string> findFontFamily(std::string_view utf8Name) {
    if (!fontsAvailable()) return std::nullopt;
    const QString name = qtText(utf8Name);
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0) return utf8Of(family);
    for (const FaceAlias& alias : kFaceAliases)
        if (name.compare(QString::fromLatin1(alias.face), Qt::CaseInsensitive) == 0 &&
            families.contains(QString::fromLatin1(alias.family)))
            return std::string(alias.face);
    return std::nullopt;
}

} // namespace kestrel::graphics
