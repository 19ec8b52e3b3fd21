// Re-colouring after a keystroke in a 10,000-line Logo file: one character typed into a
// line in the middle of the editor's document, with the colouring attached, then the
// same character taken out again.
#include "core/interpreter.h"
#include "core/texts.h"
#include "ui/logo_highlighter.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

QString tenThousandLines() {
    QString text;
    for (int i = 0; text.count('\n') < 10000; ++i)
        text += QString("to shape%1 :size ; draws a star\n"
                        "  repeat 5 [fd :size * 1.5e2 rt 144 make \"n%1 (sum :size %1)]\n"
                        "  if :size > 10 [shape%1 :size / 2] |odd word| \"quoted\n"
                        "end\n\n")
                    .arg(i);
    return text;
}

void keystrokeInALargeFile(benchmark::State& state) {
    QPlainTextEdit editor;
    editor.setPlainText(tenThousandLines());
    new kestrel::LogoHighlighter(editor.document());
    QTextCursor cursor(editor.document()->findBlockByNumber(5001));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    for (auto _ : state) {
        cursor.insertText("x");
        cursor.deletePreviousChar();
    }
    state.counters["lines"] = editor.document()->blockCount();
    state.SetLabel("two re-colourings (type, erase) per iteration");
}
BENCHMARK(keystrokeInALargeFile)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrel::initInterpreter({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    kestrel::shutdownInterpreter();
    return 0;
}
