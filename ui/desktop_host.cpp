#include "ui/desktop_host.h"

#include "core/codepage.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "ui/commander_window.h"
#include "ui/main_frame.h"
#include "ui/plain_editor.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace kestrel {

namespace {

QString readCaption(ConsoleMode mode, std::string_view prompt) {
    switch (mode) {
    case ConsoleMode::Input: return qtText(localise("Input Mode (Cancel to Halt)"));
    case ConsoleMode::List: return qtText(localise("List Mode (Cancel to Halt)"));
    case ConsoleMode::Pause: return qtText(localise("Pause Mode (Cancel to Continue)"));
    case ConsoleMode::Procedure: return qtText(prompt);
    }
    return {};
}

} // namespace

void DesktopHost::writeCommander(std::string_view text) {
    if (frame_) {
        frame_->commander()->writeConsole(text);
        return;
    }
    const std::string out = toUtf8(text);
    std::fwrite(out.data(), 1, out.size(), stderr);
}

bool DesktopHost::readConsoleLine(ConsoleMode mode, std::string_view prompt, std::string& line) {
    if (frame_) frame_->commander()->flushConsole();
    QInputDialog box(frame_);
    box.setObjectName("consoleInput");
    box.setWindowTitle(readCaption(mode, prompt));
    box.setLabelText(mode == ConsoleMode::Procedure ? qtText(prompt) : qtText(localise("Input:")));
    box.setTextEchoMode(QLineEdit::Normal);
    if (box.exec() != QDialog::Accepted) {
        line = codePageText(box.textValue());
        return false;
    }
    line = codePageText(box.textValue().left(255));
    return true;
}

void DesktopHost::pumpMessages() {
    if (!gFlags.yieldEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < kPumpInterval) return;
    lastPump_ = now;
    QCoreApplication::processEvents();
}

void DesktopHost::showMessageBox(std::string_view caption, std::string_view text) {
    if (frame_) frame_->commander()->flushConsole();
    QMessageBox box(QMessageBox::Information, qtText(caption), qtText(text), QMessageBox::Ok,
                    frame_ ? static_cast<QWidget*>(frame_->commander()) : nullptr);
    box.setObjectName("messageBox");
    box.exec();
}

bool DesktopHost::confirmStep(std::string_view caption, std::string_view text) {
    if (frame_) frame_->commander()->flushConsole();
    QMessageBox box(QMessageBox::NoIcon, qtText(caption), qtText(text),
                    QMessageBox::Ok | QMessageBox::Cancel,
                    frame_ ? static_cast<QWidget*>(frame_->commander()) : nullptr);
    box.setObjectName("stepBox");
    return box.exec() == QMessageBox::Ok;
}

void DesktopHost::requestHalt() {
    // As a click on Halt, once the messages run.
    if (!frame_) return;
    QMetaObject::invokeMethod(
        frame_, [this] { frame_->commander()->pressHalt(); }, Qt::QueuedConnection);
}

std::string DesktopHost::clipboardText() {
    return codePageText(QGuiApplication::clipboard()->text());
}

void DesktopHost::setClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(qtText(text));
}

void DesktopHost::exitProgram(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

void DesktopHost::endRun(int status) {
    // Nothing more runs: the running lines unwind, and the loop ends when back in it.
    gFlags.closing = true;
    if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    if (frame_) frame_->setExitStatus(status);
    QCoreApplication::exit(status);
}

void DesktopHost::setCommanderDocked(bool docked) {
    if (!frame_) return;
    if (docked)
        frame_->dockCommander();
    else
        frame_->floatCommander();
}

bool DesktopHost::editorIsOpen() {
    return PlainEditor::openCount() > 0;
}

void DesktopHost::openEditor(const std::string& path, bool afterFailedLoad) {
    if (!frame_) return;
    frame_->commander()->clearReturnFocus();
    PlainEditor::open(frame_, path, afterFailedLoad);
}

void DesktopHost::clearCommanderHistory() {
    if (frame_) frame_->commander()->clearHistory();
}

void DesktopHost::showWaitCursor(bool shown) {
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace kestrel
