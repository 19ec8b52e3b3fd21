// The per-user settings store: named values that outlive a run (window placements, the
// commander and editor fonts, the active area, the node-stack size, the printing depth).
//
// Each value is a 32-bit integer or a text, kept in one INI file in the user's
// configuration directory, integers in the section [integer] and texts in [text].
// Names compare without regard to letter case: a name is written in lower case, and a
// read finds it in whatever case the file holds. Reading never fails and never writes:
// a value that is missing, of the other type, an integer that is not a 32-bit decimal,
// or a text longer than the reader's buffer allows, reads as the reader's default.
// A file that cannot be read gives every default; one that cannot be written drops the
// writes. Either is reported once, through the warning sink, and never stops the
// program. A corrupt file is kept beside the new one (".corrupt") before it is replaced.
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel {

// The fields of a stored font; width, escapement, orientation, underline and strike-out
// are not stored and stay 0.
struct LogicalFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::int32_t italic = 0;
    std::int32_t underline = 0;
    std::int32_t strikeOut = 0;
    std::int32_t charSet = 0;
    std::int32_t outPrecision = 0;
    std::int32_t clipPrecision = 0;
    std::int32_t quality = 0;
    std::int32_t pitchAndFamily = 0;
    QString faceName;
};

class UserSettings {
  public:
    using WarningSink = std::function<void(const QString&)>;

    // The store of the current user (the configuration directory's Kestrel/Kestrel.ini).
    static UserSettings& forUser();
    // A store over the given file (tests, tools).
    explicit UserSettings(const QString& filePath);
    ~UserSettings();
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    // Where problems with the file are told (by default the program's warning output).
    static void setWarningSink(WarningSink sink);

    std::int32_t readInteger(const QString& name, std::int32_t fallback) const;
    void writeInteger(const QString& name, std::int32_t value);

    // bufferSize is the reader's buffer in bytes; the text with its terminating zero must
    // fit in bufferSize - 2 (UTF-8 bytes), else it reads as the default: at most 29
    // characters for a face name (32), 253 for a placement (256).
    QString readText(const QString& name, int bufferSize, const QString& fallback) const;
    void writeText(const QString& name, const QString& text);

    // A placement is "left,top,width,height"; see parsePlacement.
    QRect readPlacement(const QString& name, const QRect& fallback) const;
    void writePlacement(const QString& name, const QRect& placement);
    // As readPlacement, but a stored placement without a width or height (as the docked
    // commander keeps its height alone) gives the fallback whole.
    QRect readWindowPlacement(const QString& name, const QRect& fallback) const;

    // A font is nine settings "NAME.FaceName", "NAME.Height" ...; missing fields take the
    // defaults of the commander font (Courier, height -13, weight 400).
    LogicalFont readFont(const QString& name) const;
    void writeFont(const QString& name, const LogicalFont& font);

    QString filePath() const;

  private:
    bool lookUp(const QString& section, const QString& name, QString& value) const;
    void write(const QString& section, const QString& otherSection, const QString& name,
               const QString& value);
    void checkReadable();
    void warnOnce(const QString& text);

    std::unique_ptr<QSettings> settings_;
    bool readable_ = true;
    bool warned_ = false;
};

// Reads four signed decimal numbers: the first from the start, each further one after
// passing over exactly one character that follows the previous number; a missing
// number reads as 0. "10,20" is left 10, top 20, width 0, height 0.
QRect parsePlacement(const QString& text);
QString formatPlacement(const QRect& placement);

// The default printing depth from the printer's and the display's bits per pixel (each
// times its planes; a printer depth of 1 counts as 8), rounded up to 1, 4, 8, 16, 24 or
// 32.
int defaultPrintColorDepth(int printerDepth, int displayDepth);

// The active area as stored: "Printer.XLow" ... "Printer.Pixels", with the whole
// surface and max(width, height) / 8 steps per inch as defaults.
struct StoredActiveArea {
    std::int32_t xLow = 0;
    std::int32_t xHigh = 0;
    std::int32_t yLow = 0;
    std::int32_t yHigh = 0;
    std::int32_t stepsPerInch = 1;
};
StoredActiveArea defaultActiveArea(int surfaceWidth, int surfaceHeight);
StoredActiveArea readActiveArea(const UserSettings& settings, int surfaceWidth, int surfaceHeight);
void writeActiveArea(UserSettings& settings, const StoredActiveArea& area);

constexpr std::int32_t kDefaultGcStackSize = 8192;
// "GCStackSize" of the user's store; a value beyond 1 ... 16777216 entries (whose
// reservation could not succeed) reads as the default.
int storedReleaseStackSize();

} // namespace kestrel
