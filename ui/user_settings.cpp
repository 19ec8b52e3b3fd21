/*
 * Typed reads all end in lookUp and typed writes in write, which share one QSettings object and
 * the flag readable_. Integers are parsed and texts measured after the lookup; placements are
 * stored as texts, while fonts and active areas are groups of separate settings. The constructor
 * sets readable_ from the state of the file, and a write to a file that does not parse tries to
 * replace it and turn the flag back on.
 */
#include "ui/user_settings.h"

#include "core/texts.h"
#include "ui/qt_text.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace kestrel {

namespace {

const QString kIntegers = QStringLiteral("integer");
const QString kTexts = QStringLiteral("text");

constexpr int kFaceNameBuffer = 32;
constexpr int kPlacementBuffer = 256;

// One sink serves all stores, returned by reference so that setWarningSink can replace it. A store
// may warn from its constructor, so a sink must be set before the store is created to receive that
// message. It is called without a check and must not be empty.
UserSettings::WarningSink& warningSink() {
    static UserSettings::WarningSink sink = [](const QString& text) {
        qWarning().noquote() << text;
    };
    return sink;
}

// INI values with an unquoted comma come back as a list; a text is what was written.
QString valueText(const QVariant& value) {
    // A placement typed without quotes, 10,20,300,200, arrives as a list of four strings, for
    // which QVariant::toString() gives an empty string; joining puts the commas back.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
    return value.toString();
}

// Parses in 64 bits so that the range check can see 2147483648 and refuse it. On false, value is
// left as it was.
bool parseInteger(const QString& text, std::int32_t& value) {
    bool ok = false;
    const qlonglong wide = text.trimmed().toLongLong(&ok, 10);
    if (!ok || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(wide);
    return true;
}

// One signed decimal number from position at, as the C library's %d reads it: blanks,
// a sign, digits. False (at unchanged) when there is none.
bool readNumberAt(const QString& text, qsizetype& at, int& value) {
    qsizetype i = at;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const qsizetype digits = i;
    long long magnitude = 0;
    // The limit is applied at each digit, so a long run stops at 2147483647 instead of overflowing
    // and is still consumed whole. Non-ASCII digits end the number, since subtracting '0' would
    // give them a wrong value.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        magnitude = std::min<long long>(magnitude * 10 + (text[i].unicode() - '0'),
                                        std::numeric_limits<int>::max());
        ++i;
    }
    if (i == digits) return false;
    value = int(negative ? -magnitude : magnitude);
    at = i;
    return true;
}

struct FontField {
    const char* name;
    std::int32_t LogicalFont::*field;
    std::int32_t fallback;
};

// The table drives both readFont and writeFont, so a row added here is read and written alike; the
// last column matters for reading only.
constexpr FontField kFontFields[] = {
    {"Height", &LogicalFont::height, -13},
    {"Weight", &LogicalFont::weight, 400},
    {"Italic", &LogicalFont::italic, 0},
    {"CharSet", &LogicalFont::charSet, 0},
    {"OutPrecision", &LogicalFont::outPrecision, 1},
    {"ClipPrecision", &LogicalFont::clipPrecision, 2},
    {"Quality", &LogicalFont::quality, 1},
    {"PitchAndFamily", &LogicalFont::pitchAndFamily, 49},
};

} // namespace

UserSettings& UserSettings::forUser() {
    // The temporary QSettings only works out the path; the store then opens that file by name,
    // like any other.
    static UserSettings store(
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Kestrel", "Kestrel").fileName());
    return store;
}

UserSettings::UserSettings(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    checkReadable();
}

UserSettings::~UserSettings() = default;

void UserSettings::setWarningSink(WarningSink sink) {
    warningSink() = std::move(sink);
}

QString UserSettings::filePath() const {
    return settings_->fileName();
}

void UserSettings::checkReadable() {
    // A file that does not exist yet gives NoError, so a first run counts as readable and stays
    // silent.
    if (settings_->status() == QSettings::NoError) return;
    readable_ = false;
    warnOnce(qtText(localise("The settings file %s cannot be read; the defaults are used."))
                 .replace("%s", filePath()));
}

// One flag covers reading and writing: once a store has warned, its later problems are not
// reported.
void UserSettings::warnOnce(const QString& text) {
    if (warned_) return;
    warned_ = true;
    warningSink()(text);
}

bool UserSettings::lookUp(const QString& section, const QString& name, QString& value) const {
    if (!readable_) return false;
    // Files are small and edited by hand at times: find the name in any letter case.
    settings_->beginGroup(section);
    const QStringList keys = settings_->childKeys();
    bool found = false;
    for (const QString& key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        value = valueText(settings_->value(key));
        found = true;
        // Leaves the loop, not the function, so that endGroup still runs; a group left open would
        // prefix the keys of later calls on settings_.
        break;
    }
    settings_->endGroup();
    return found;
}

void UserSettings::write(const QString& section, const QString& otherSection, const QString& name,
                         const QString& value) {
    if (!readable_) {
        // A file that does not parse is kept aside, so that nothing in it is lost.
        const QString path = filePath();
        if (settings_->status() == QSettings::FormatError && QFile::exists(path)) {
            // QFile::rename does not overwrite, so an earlier backup has to go first. If the
            // rename fails, the write is dropped and the file stays where it is.
            QFile::remove(path + ".corrupt");
            if (!QFile::rename(path, path + ".corrupt")) return;
            settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
            readable_ = settings_->status() == QSettings::NoError;
        }
        if (!readable_) return;
    }
    const QString key = name.toLower();
    // Removing the name from both sections, in any letter case, leaves one entry per name.
    // Otherwise a value that changed type would still be found in its old section, and lookUp
    // could pick an old spelling over the new one.
    for (const QString& group : {section, otherSection}) {
        settings_->beginGroup(group);
        const QStringList keys = settings_->childKeys();
        for (const QString& stored : keys)
            if (stored.compare(name, Qt::CaseInsensitive) == 0) settings_->remove(stored);
        settings_->endGroup();
    }
    settings_->setValue(section + '/' + key, value);
    // Writes the file at once, so that the status checked next covers this value. Each setting
    // costs one such pass; writeFont makes nine.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        warnOnce(qtText(localise("The settings file %s cannot be written; the settings are not "
                                 "kept."))
                     .replace("%s", filePath()));
}

std::int32_t UserSettings::readInteger(const QString& name, std::int32_t fallback) const {
    QString text;
    std::int32_t value = 0;
    if (!lookUp(kIntegers, name, text) || !parseInteger(text, value)) return fallback;
    return value;
}

void UserSettings::writeInteger(const QString& name, std::int32_t value) {
    write(kIntegers, kTexts, name, QString::number(value));
}

QString UserSettings::readText(const QString& name, int bufferSize, const QString& fallback) const {
    QString text;
    if (!lookUp(kTexts, name, text)) return fallback;
    // With a buffer of 32, 29 bytes plus the zero make 30 and pass; 30 bytes make 31 and give the
    // fallback. A long text is never cut.
    if (text.toUtf8().size() + 1 > bufferSize - 2) return fallback;
    return text;
}

void UserSettings::writeText(const QString& name, const QString& text) {
    write(kTexts, kIntegers, name, text);
}

QRect UserSettings::readPlacement(const QString& name, const QRect& fallback) const {
    // The fallback travels as text and is used only when the setting is missing or too long; a
    // malformed text is parsed as far as it goes.
    return parsePlacement(readText(name, kPlacementBuffer, formatPlacement(fallback)));
}

void UserSettings::writePlacement(const QString& name, const QRect& placement) {
    writeText(name, formatPlacement(placement));
}

QRect UserSettings::readWindowPlacement(const QString& name, const QRect& fallback) const {
    const QRect placement = readPlacement(name, fallback);
    // isValid() needs a width and height of at least 1, so "0,0,0,150" gives the fallback.
    return placement.isValid() ? placement : fallback;
}

LogicalFont UserSettings::readFont(const QString& name) const {
    LogicalFont font;
    font.faceName = readText(name + ".FaceName", kFaceNameBuffer, QStringLiteral("Courier"));
    for (const FontField& f : kFontFields)
        font.*f.field = readInteger(name + '.' + f.name, f.fallback);
    return font;
}

void UserSettings::writeFont(const QString& name, const LogicalFont& font) {
    // 29 characters, so that an ASCII name passes the length check in readText.
    writeText(name + ".FaceName", font.faceName.left(kFaceNameBuffer - 3));
    for (const FontField& f : kFontFields)
        writeInteger(name + '.' + f.name, font.*f.field);
}

QRect parsePlacement(const QString& text) {
    int numbers[4] = {0, 0, 0, 0};
    qsizetype at = 0;
    // Stops at the first number that cannot be read, leaving the rest 0. "10 ,20" gives left 10
    // only: the blank is the one character passed over, and the comma is no number.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size()) break;
            ++at;
        }
        if (!readNumberAt(text, at, numbers[i])) break;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

QString formatPlacement(const QRect& placement) {
    // Width and height, not right() and bottom(), because parsePlacement hands the four numbers to
    // the QRect constructor in this order.
    return QString("%1,%2,%3,%4")
        .arg(placement.left())
        .arg(placement.top())
        .arg(placement.width())
        .arg(placement.height());
}

// The smaller depth decides: printer 1 and display 32 give 8, printer 32 and display 15 give 16.
// Zero or less gives 1.
int defaultPrintColorDepth(int printerDepth, int displayDepth) {
    if (printerDepth == 1) printerDepth = 8;
    const int depth = std::min(printerDepth, displayDepth);
    if (depth <= 0) return 1;
    if (depth == 1) return 1;
    if (depth <= 4) return 4;
    if (depth <= 8) return 8;
    if (depth <= 16) return 16;
    if (depth <= 24) return 24;
    return 32;
}

int storedReleaseStackSize() {
    const std::int32_t size =
        UserSettings::forUser().readInteger("GCStackSize", kDefaultGcStackSize);
    return size >= 1 && size <= (1 << 24) ? size : kDefaultGcStackSize;
}

StoredActiveArea defaultActiveArea(int surfaceWidth, int surfaceHeight) {
    // Centres the area on the origin: 800 by 600 gives -400 to 400, -300 to 300 and 100 steps per
    // inch.
    return {-surfaceWidth / 2, surfaceWidth / 2, -surfaceHeight / 2, surfaceHeight / 2,
            std::max(surfaceWidth, surfaceHeight) / 8};
}

// Each value falls back on its own, so stored and default edges can mix; their order is not
// checked here.
StoredActiveArea readActiveArea(const UserSettings& settings, int surfaceWidth, int surfaceHeight) {
    const StoredActiveArea d = defaultActiveArea(surfaceWidth, surfaceHeight);
    return {settings.readInteger("Printer.XLow", d.xLow),
            settings.readInteger("Printer.XHigh", d.xHigh),
            settings.readInteger("Printer.YLow", d.yLow),
            settings.readInteger("Printer.YHigh", d.yHigh),
            settings.readInteger("Printer.Pixels", d.stepsPerInch)};
}

void writeActiveArea(UserSettings& settings, const StoredActiveArea& area) {
    settings.writeInteger("Printer.XLow", area.xLow);
    settings.writeInteger("Printer.XHigh", area.xHigh);
    settings.writeInteger("Printer.YLow", area.yLow);
    settings.writeInteger("Printer.YHigh", area.yHigh);
    settings.writeInteger("Printer.Pixels", area.stepsPerInch);
}

} // namespace kestrel
