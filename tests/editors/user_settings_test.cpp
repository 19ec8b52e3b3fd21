// The settings store's default rules, against real INI files in a temporary directory.
#include "core/texts.h"
#include "ui/user_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Writes small INI files into a temporary directory, opens a UserSettings on them and compares
// what it reads, defaults, writes and warns about. writeFile moves on to a new numbered file and
// path() names the current one, so a store must be opened after the file is written. Warnings
// reach the fixture through a sink set for the length of a case. Several cases close a store in an
// inner block first, so that the checks see what it left on disk.
class UserSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        initTexts();
        UserSettings::setWarningSink([this](const QString& text) { warnings << text; });
    }
    // The sink captures this fixture and is not tied to one store, so it must be removed before
    // the fixture is destroyed.
    void TearDown() override { UserSettings::setWarningSink(nullptr); }

    // Each case its own file: the settings library caches a file by its name and time.
    QString path() const { return dir.filePath(QString("Kestrel%1.ini").arg(fileNumber)); }
    void writeFile(const QByteArray& content) {
        // Counted up before path() is used, so that the new file is the one path() names from here
        // on.
        ++fileNumber;
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray fileContent() const {
        QFile file(path());
        // A missing file and an empty one both give an empty array; use QFile::exists to tell them
        // apart.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    int fileNumber = 0;
    QStringList warnings;
};

// One row: a label for failure messages, the whole INI text, the name asked for and the result. An
// expected 8192 means that the default was used.
struct IntegerCase {
    const char* what;
    const char* file;
    const char* name;
    std::int32_t expected;
};

TEST_F(UserSettingsTest, IntegersFollowTheDefaultRules) {
    // Out-of-range numbers must give the default and not wrap: 4294967296 is 2 to the power 32,
    // which cut to 32 bits would read as 0, and -2147483649 is one below the smallest value.
    const IntegerCase cases[] = {
        {"missing", "", "GCStackSize", 8192},
        {"stored", "[integer]\ngcstacksize=4096\n", "GCStackSize", 4096},
        {"name in another case", "[integer]\nGCSTACKSIZE=100\n", "gcStackSize", 100},
        {"low edge under its other spelling", "[integer]\nprinter.xlow=-7\n", "Printer.Xlow", -7},
        {"negative", "[integer]\nprintcolordepth=-3\n", "PrintColorDepth", -3},
        {"stored as text", "[text]\ngcstacksize=4096\n", "GCStackSize", 8192},
        {"not a number", "[integer]\ngcstacksize=lots\n", "GCStackSize", 8192},
        {"beyond 32 bits", "[integer]\ngcstacksize=4294967296\n", "GCStackSize", 8192},
        {"below 32 bits", "[integer]\ngcstacksize=-2147483649\n", "GCStackSize", 8192},
        {"largest", "[integer]\ngcstacksize=2147483647\n", "GCStackSize", 2147483647},
        {"empty", "[integer]\ngcstacksize=\n", "GCStackSize", 8192},
    };
    for (const IntegerCase& c : cases) {
        writeFile(c.file);
        UserSettings settings(path());
        EXPECT_EQ(settings.readInteger(c.name, 8192), c.expected) << c.what;
    }
    // A bad value falls back silently; in these cases warnings come from trouble with the file
    // itself.
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(UserSettingsTest, TextsLongerThanTheBufferReadAsTheDefault) {
    // For a size of 32 the longest accepted text is 29 bytes: with its closing zero it takes 30,
    // while the 30 letters of the other font take 31 and are refused.
    const QString longest(29, 'a');
    writeFile("[text]\ncommanderfont.facename=" + longest.toUtf8() +
              "\neditfont.facename=" + QByteArray(30, 'b') + "\n[integer]\nx=5\n");
    UserSettings settings(path());
    EXPECT_EQ(settings.readText("CommanderFont.FaceName", 32, "Courier"), longest);
    EXPECT_EQ(settings.readText("EditFont.FaceName", 32, "Courier"), "Courier");
    EXPECT_EQ(settings.readText("X", 32, "none"), "none") << "an integer is not a text";
    // Bytes count, not characters: 15 two-byte letters need 31 bytes with the zero.
    writeFile("[text]\nf=" + QString(15, QChar(0x0436)).toUtf8() + "\n");
    UserSettings cyrillic(path());
    EXPECT_EQ(cyrillic.readText("F", 32, "Courier"), "Courier");
}

TEST_F(UserSettingsTest, WrittenValuesReadBackInAnyCaseAndChangeType) {
    {
        UserSettings settings(path());
        settings.writeInteger("Printer.XLow", -250);
        settings.writePlacement("Editor", QRect(10, 20, 300, 400));
        settings.writeText("Mixed", "first");
        // The same name in another case and type: the integer must replace the text, so that
        // reading it as text below gives the default and not "first".
        settings.writeInteger("MIXED", 3);
    }
    UserSettings settings(path());
    EXPECT_EQ(settings.readInteger("printer.xlow", 0), -250);
    EXPECT_EQ(settings.readPlacement("EDITOR", QRect()), QRect(10, 20, 300, 400));
    EXPECT_EQ(settings.readInteger("mixed", 0), 3);
    EXPECT_EQ(settings.readText("mixed", 256, "gone"), "gone");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(UserSettingsTest, ReadingNeverWrites) {
    {
        UserSettings settings(path());
        settings.readInteger("GCStackSize", 8192);
        settings.readFont("CommanderFont");
        settings.readPlacement("Screen", QRect(0, 0, 800, 600));
    }
    EXPECT_FALSE(QFile::exists(path())) << "a missing file stays missing";
    // Neither the unusable value nor the mixed-case key may be tidied up by a read, so the file is
    // compared byte for byte.
    const QByteArray content = "[integer]\nGCStackSize=text\n";
    writeFile(content);
    {
        UserSettings settings(path());
        settings.readInteger("GCStackSize", 8192);
    }
    EXPECT_EQ(fileContent(), content);
}

TEST(PlacementTextTest, ReadsFourNumbersOnePunctuationApart) {
    // Reading stops at the first part that is not a number, and the rest stay 0. In "1,,3,4" one
    // comma is skipped and the next is no number, giving 1,0,0,0. A blank before a number is
    // accepted.
    const struct {
        const char* text;
        QRect expected;
    } cases[] = {
        {"10,20,300,400", QRect(10, 20, 300, 400)},
        {"10,20", QRect(10, 20, 0, 0)},
        {"-5,-6,7,8", QRect(-5, -6, 7, 8)},
        {"1;2;3;4", QRect(1, 2, 3, 4)},
        {"1,,3,4", QRect(1, 0, 0, 0)},
        {"", QRect(0, 0, 0, 0)},
        {"junk", QRect(0, 0, 0, 0)},
        {"1, 2, 3, 4", QRect(1, 2, 3, 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePlacement(c.text), c.expected) << c.text;
    EXPECT_EQ(formatPlacement(QRect(-1, 2, 30, 40)), "-1,2,30,40");
}

TEST_F(UserSettingsTest, FontsHaveTheirDefaultsFieldByField) {
    // Only three fields are stored for the editor font, so its italic value shows that each
    // missing field takes its own default even when others are present.
    writeFile("[integer]\neditfont.height=-20\neditfont.weight=700\n[text]\n"
              "editfont.facename=Liberation Mono\n");
    UserSettings settings(path());
    const LogicalFont commander = settings.readFont("CommanderFont");
    EXPECT_EQ(commander.faceName, "Courier");
    EXPECT_EQ(commander.height, -13);
    EXPECT_EQ(commander.weight, 400);
    EXPECT_EQ(commander.outPrecision, 1);
    EXPECT_EQ(commander.clipPrecision, 2);
    EXPECT_EQ(commander.quality, 1);
    EXPECT_EQ(commander.pitchAndFamily, 49);
    EXPECT_EQ(commander.width, 0);
    const LogicalFont editor = settings.readFont("EditFont");
    EXPECT_EQ(editor.faceName, "Liberation Mono");
    EXPECT_EQ(editor.height, -20);
    EXPECT_EQ(editor.weight, 700);
    EXPECT_EQ(editor.italic, 0);
}

TEST_F(UserSettingsTest, ActiveAreaDefaultsToTheWholeSurface) {
    UserSettings settings(path());
    // The area is centred on the origin with halves rounded down: 1000 gives -500 to 500, and 801
    // gives -400 to 400.
    const StoredActiveArea area = readActiveArea(settings, 1000, 801);
    EXPECT_EQ(area.xLow, -500);
    EXPECT_EQ(area.xHigh, 500);
    EXPECT_EQ(area.yLow, -400);
    EXPECT_EQ(area.yHigh, 400);
    EXPECT_EQ(area.stepsPerInch, 125);
    writeActiveArea(settings, {-10, 20, -30, 40, 50});
    // Read through a second store while the first is still open, so the written values must be
    // visible without waiting for it to close.
    const StoredActiveArea stored = readActiveArea(UserSettings(path()), 1000, 1000);
    EXPECT_EQ(stored.xLow, -10);
    EXPECT_EQ(stored.xHigh, 20);
    EXPECT_EQ(stored.yLow, -30);
    EXPECT_EQ(stored.yHigh, 40);
    EXPECT_EQ(stored.stepsPerInch, 50);
}

TEST(PrintColorDepthTest, RoundsTheSmallerDepthUp) {
    // Columns are the two depths and the result. The smaller depth is raised to the next of 4, 8,
    // 16, 24 or 32 and held at 32, so 17 gives 24 and 48 with 64 gives 32. The low end differs: 0
    // gives 1, and 1 gives 8 against 32 but stays 1 against 1.
    const int cases[][3] = {{1, 32, 8},   {24, 32, 24}, {32, 16, 16}, {0, 32, 1},   {2, 32, 4},
                            {3, 32, 4},   {5, 32, 8},   {7, 32, 8},   {9, 32, 16},  {15, 32, 16},
                            {17, 32, 24}, {23, 32, 24}, {25, 32, 32}, {48, 64, 32}, {1, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(defaultPrintColorDepth(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(UserSettingsTest, UnwritableFileDropsWritesWithOneWarning) {
    writeFile("not a folder");
    // A plain file stands where a folder is needed, so this path can be neither opened nor
    // created.
    const QString beneathAFile = path() + "/Kestrel.ini";
    {
        UserSettings settings(beneathAFile);
        EXPECT_EQ(settings.readInteger("GCStackSize", 8192), 8192);
        settings.writeInteger("GCStackSize", 5);
        settings.writeInteger("PrintColorDepth", 5);
    }
    // Counted after the store has closed, so two dropped writes and anything done on closing add
    // up to one warning.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(fileContent(), "not a folder");
}

TEST_F(UserSettingsTest, UnreadableFileGivesDefaultsAndAWarning) {
    // No writeFile call here: the folder takes the name path() gives while the counter is still 0.
    QDir(dir.path()).mkdir(QFileInfo(path()).fileName()); // a folder where the file should be
    UserSettings settings(path());
    EXPECT_EQ(settings.readInteger("GCStackSize", 8192), 8192);
    EXPECT_EQ(settings.readFont("CommanderFont").faceName, "Courier");
    settings.writeInteger("GCStackSize", 5);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(UserSettingsTest, CorruptFileGivesDefaultsAndIsKeptAside) {
    const QByteArray corrupt = "[integer\ngcstacksize=100\n\x01\xff[[=\n";
    writeFile(corrupt);
    UserSettings settings(path());
    // Whether this text counts as corrupt is up to the INI reader. The check comes straight after
    // construction, so the file must already have been examined by then.
    if (warnings.isEmpty()) GTEST_SKIP() << "the INI reader took this text";
    EXPECT_EQ(settings.readInteger("GCStackSize", 8192), 8192);
    settings.writeInteger("GCStackSize", 5);
    // The write must land in a fresh file under the old name, where a second store finds it.
    EXPECT_EQ(UserSettings(path()).readInteger("GCStackSize", 8192), 5);
    QFile kept(path() + ".corrupt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy set aside must hold the original bytes, including those that are not text.
    EXPECT_EQ(kept.readAll(), corrupt);
    EXPECT_EQ(warnings.size(), 1);
}

} // namespace
} // namespace kestrel
