// The colours of a procedure in the real editor window, and a picture of it: the window
// is grabbed, kept as a file beside the test (the first argument), and probed.
#include "core/interpreter.h"
#include "ui/file_editor_window.h"
#include "ui/logo_highlighter.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace kestrel;

// The window is opened once, in initTestCase, and shared by the tests, which Qt runs in the order
// they are declared. A test that changes the text must therefore put it back.
class ColouringTest : public QObject {
    Q_OBJECT

  public:
    // An empty path means that no picture is kept.
    explicit ColouringTest(QString screenshot) : screenshot_(std::move(screenshot)) {}

  private:
    QString screenshot_;
    QTemporaryDir dir_;
    // Belongs to the editor window; found in initTestCase and not deleted here.
    QPlainTextEdit* text_ = nullptr;

    // The colour of the character at column of line, as the colouring set it.
    QColor colourAt(int line, int column) {
        // The colours are looked for in the formats of the block's layout, which are kept apart
        // from the character formats of the document itself. Lines and columns count from 0.
        const QTextBlock block = text_->document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (column >= range.start && column < range.start + range.length)
                return range.format.foreground().color();
        // An invalid colour stands for a character that no range covers, which is how the test
        // tells that a blank has no colour.
        return QColor();
    }

  private slots:
    void initTestCase() {
        initInterpreter({});
        const QString path = dir_.filePath("edit.lgo");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("to square :size ; four sides\n"
                   "  repeat 4 [fd :size rt 90]\n"
                   "  print \"done\n"
                   "end\n");
        // Closing writes out the buffered text, so the editor finds the whole file when it opens
        // it.
        file.close();
        TMyFileWindow::openOnFile(path, std::nullopt, false);
        QWidget* editor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "editor") editor = w;
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        text_ = editor->findChild<QPlainTextEdit*>("editorText");
        QVERIFY(text_);
    }
    void cleanupTestCase() { shutdownInterpreter(); }

    void everyKindHasItsColour() {
        using H = LogoHighlighter;
        QCOMPARE(colourAt(0, 0), H::colourOf(H::Primitive)); // to
        QCOMPARE(colourAt(0, 3), H::colourOf(H::Procedure)); // square
        QCOMPARE(colourAt(0, 10), H::colourOf(H::Variable)); // :size
        // The semicolon is at column 16, so this is the blank after it: within a remark even
        // blanks are coloured.
        QCOMPARE(colourAt(0, 17), H::colourOf(H::Comment));  // ; four sides
        QCOMPARE(colourAt(1, 2), H::colourOf(H::Primitive)); // repeat
        QCOMPARE(colourAt(1, 9), H::colourOf(H::Number));    // 4
        QCOMPARE(colourAt(1, 11), H::colourOf(H::Bracket));  // [
        QCOMPARE(colourAt(2, 8), H::colourOf(H::Quoted));    // "done
        QCOMPARE(colourAt(3, 0), H::colourOf(H::Primitive)); // end
        QVERIFY(!colourAt(1, 8).isValid());                  // a blank is not coloured
    }

    void theMatchingBracketIsShown() {
        QTextCursor cursor(text_->document()->findBlockByNumber(1));
        cursor.setPosition(cursor.position() + 11); // before [
        text_->setTextCursor(cursor);
        const QList<QTextEdit::ExtraSelection> marks = text_->extraSelections();
        // Two marks, one for each bracket of the pair; the second must be on the closing one.
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[1].cursor.selectedText(), QString("]"));
    }

    void typingRecolours() {
        QTextCursor cursor(text_->document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(" 42");
        // The line was 13 characters long, columns 0 to 12, so the added blank is at 13 and the 4
        // at 14.
        QCOMPARE(colourAt(2, 14), LogoHighlighter::colourOf(LogoHighlighter::Number));
        // Takes the three typed characters away again, so the next test sees the text as it was
        // opened.
        cursor.deletePreviousChar();
        cursor.deletePreviousChar();
        cursor.deletePreviousChar();
    }

    // The window as the user sees it: the keyword's dark blue and the number's red are
    // on screen.
    void theWindowShowsTheColours() {
        QWidget* editor = text_->window();
        editor->resize(480, 200);
        // Moves the caret to the start with nothing selected, away from the bracket where
        // theMatchingBracketIsShown left it, so its marks do not get into the picture.
        text_->setTextCursor(QTextCursor(text_->document()));
        // Lets the resizing and repainting run before the window is grabbed.
        QTest::qWait(50);
        const QImage shot = editor->grab().toImage();
        if (!screenshot_.isEmpty()) QVERIFY(shot.save(screenshot_));
        const auto seen = [&](QColor wanted) {
            // One pixel of exactly the wanted colour is enough. Smoothed edges of letters are
            // blends and do not count.
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) == wanted) return true;
            return false;
        };
        QVERIFY(seen(LogoHighlighter::colourOf(LogoHighlighter::Primitive)));
        QVERIFY(seen(LogoHighlighter::colourOf(LogoHighlighter::Number)));
        QVERIFY(seen(LogoHighlighter::colourOf(LogoHighlighter::Procedure)));
        QVERIFY(seen(Qt::white));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString screenshot;
    // The path is taken off the arguments, because QTest would read it as the name of a test
    // function to run. A last argument that starts with a dash is left for QTest as an option.
    if (argc > 1 && argv[argc - 1][0] != '-') screenshot = QString::fromLocal8Bit(argv[--argc]);
    ColouringTest test(screenshot);
    return QTest::qExec(&test, argc, argv);
}
#include "colouring_test.moc"
