/*
 * Turns the interpreter's requests into work for the main frame, its commander, the editors, the
 * dialogs and the clipboard. Text goes in through qtText and comes back through codePageText.
 * frame_ is the shared state: it is null until setFrame is given a frame, so methods that need one
 * test it and then do nothing, return false or use a simpler path. The four methods that open a
 * modal box flush the commander's output first, and the box runs its own event loop until it is
 * answered. Stops are flags or queued presses, so the running program ends later, at its own
 * checks.
 */
#include "ui/desktop_host.h"

#include "core/codepage.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "ui/commander_window.h"
#include "ui/file_editor_window.h"
#include "ui/help_window.h"
#include "ui/main_frame.h"
#include "ui/mini_editor.h"
#include "ui/popup_text_edit.h"
#include "ui/qt_text.h"
#include "ui/screen_window.h"
#include "ui/user_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kestrel {

namespace {

// Input and Procedure leave the switch on purpose and share the caption after it.
QString consoleBoxCaption(ConsoleMode mode) {
    switch (mode) {
    case ConsoleMode::List: return qtText(localise("List Mode (Cancel to Halt)"));
    case ConsoleMode::Pause: return qtText(localise("Pause Mode (Cancel to Continue)"));
    case ConsoleMode::Input:
    case ConsoleMode::Procedure: break;
    }
    return qtText(localise("Input Mode (Cancel to Halt)"));
}

// Title lines that begin the same procedure: `to` (or `.macro`) and the name alike.
bool sameProcedure(const QString& titleLine, const QString& other) {
    // Only the first two words count, whatever their case and spacing: "TO  Square :size" and "to
    // square :side" both become "to square", so changed inputs still match.
    const auto head = [](const QString& line) {
        return line.simplified().section(' ', 0, 1).toCaseFolded();
    };
    return head(titleLine) == head(other);
}

} // namespace

// Before a frame exists, output goes to standard error, so early messages are not lost.
void DesktopHost::writeCommander(std::string_view text) {
    if (frame_) {
        frame_->commander()->writeConsole(text);
        return;
    }
    const std::string out = toUtf8(text);
    std::fwrite(out.data(), 1, out.size(), stderr);
}

// A line in the input, list or pause mode. Cancel halts, except while paused, where the
// caller goes on with `continue`; either way the messages run and a stop asked for
// meanwhile is taken before the line is used.
bool DesktopHost::readConsoleLine(ConsoleMode mode, std::string_view, std::string& line) {
    // A prompt printed without a line feed is still being gathered; it must reach the history
    // before the box asks for its answer.
    if (frame_) frame_->commander()->flushConsole();
    QInputDialog box(frame_);
    box.setObjectName("consoleInput");
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(consoleBoxCaption(mode));
    box.setLabelText(qtText(localise("Input:")));
    box.setOkButtonText(qtText(localise("OK")));
    box.setCancelButtonText(qtText(localise("Cancel")));
    if (auto* field = box.findChild<QLineEdit*>()) field->setMaxLength(kConsoleLineLength);
    const bool accepted = box.exec() == QDialog::Accepted;
    // Cut again here, because the limit on the field is set only if findChild found one. The line
    // is filled even after Cancel, so callers must go by the result.
    line = codePageText(box.textValue().left(kConsoleLineLength));
    if (!accepted && mode != ConsoleMode::Pause) haltAsCommanded();
    // Runs after haltAsCommanded, so that a Cancel counts in the state tested next. A Halt pressed
    // while the box was open makes the result false even though OK was chosen.
    checkStop(true);
    return accepted && stopState() == StopState::Running;
}

// Works together with definitionBodyDone: the text is kept here and dropped there once it has made
// a definition. On Cancel the body argument is left as it was.
BodyRead DesktopHost::readDefinitionBody(std::string_view titleLine, std::string& body) {
    if (frame_) frame_->commander()->flushConsole();
    const QString title = qtText(titleLine);
    // Text kept for another procedure is not offered, and the assignment after the editor closes
    // replaces it: only one body is kept at a time.
    const bool offer = keptBody_ && sameProcedure(keptBody_->titleLine, title);
    MiniEditor editor(frame_, title, offer ? keptBody_->text : QString());
    const bool accepted = editor.exec() == QDialog::Accepted;
    // Stored before the result is looked at, so that cancelled text is kept as well as accepted
    // text.
    keptBody_ = KeptBody{title, editor.body()->toPlainText()};
    if (frame_) frame_->resetTitle();
    if (!accepted) {
        haltAsCommanded();
        return BodyRead::Cancelled;
    }
    body = codePageText(editor.bodyText());
    return BodyRead::Read;
}

// With false the text stays, ready for the next readDefinitionBody with a matching title.
void DesktopHost::definitionBodyDone(bool defined) {
    if (defined) keptBody_.reset();
}

// As the commander's Halt: the modules stop at once, the running program at its next check.
void DesktopHost::haltAsCommanded() {
    // Without a frame there is no button to press, so the flag is set directly, and only while a
    // line is running.
    if (frame_)
        frame_->commander()->pressHalt();
    else if (gFlags.logoBusyCount > 0)
        gFlags.haltRequested = 1;
}

// While yielding is off no events run from here, so a press queued by requestHalt waits.
void DesktopHost::pumpMessages() {
    if (!gFlags.yieldEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    // With the interval of 4 ms, a call 3 ms after the last pump returns at once and one after 4
    // ms goes on.
    if (now - lastPump_ < kPumpInterval) return;
    // Set before the events run, so that a call made from inside one of their handlers is held
    // back too.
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

// True only for OK; Escape or closing the box counts as Cancel.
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
    // Queued, so the press happens when the event loop next runs and not inside this call.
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
    // _Exit runs no destructors or exit handlers and need not write out buffered output, so both
    // streams are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Unlike exitProgram, this returns to its caller, which must then unwind to the event loop by
// itself.
void DesktopHost::endRun(int status) {
    // Nothing more runs: the running lines unwind, and the loop ends when back in it.
    gFlags.closing = true;
    if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    if (frame_) frame_->setExitStatus(status);
    QCoreApplication::exit(status);
}

std::optional<HostImage> DesktopHost::clipboardImage() {
    // In this format a pixel is one 32-bit value, which the loop below relies on. An empty
    // clipboard gives a null image, and converting that gives null again.
    const QImage image =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    HostImage copy{image.width(), image.height(), {}};
    copy.pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    // Rows go in from the top, so pixel (x, y) lands at y * width + x: in an image 3 wide, (1, 2)
    // is at 7. The mask drops the unused top byte, turning 0xFF112233 into 0x112233.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            copy.pixels.push_back(line[x] & 0xFFFFFFu);
    }
    return copy;
}

void DesktopHost::setClipboardImage(const HostImage& image) {
    // An image with too few pixels is ignored and the clipboard keeps what it had; 4 by 3 needs at
    // least 12. The product is taken in size_t, so large sizes do not overflow an int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < std::size_t(image.width) * std::size_t(image.height))
        return;
    QImage copy(image.width, image.height, QImage::Format_RGB32);
    // The reverse of clipboardImage: the format expects 0xFF in the top byte, which HostImage
    // pixels from there lack.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            copy.setPixel(x, y, 0xFF000000u | image.pixels[std::size_t(y) * image.width + x]);
    QGuiApplication::clipboard()->setImage(copy);
}

void DesktopHost::placeCommander(CommanderPlacement placement) {
    if (!frame_) return;
    if (placement == CommanderPlacement::Docked)
        frame_->dockCommander();
    else
        frame_->floatCommander();
}

void DesktopHost::showStatusWindow(bool shown) {
    if (frame_) frame_->showStatus(shown);
}

void DesktopHost::focusScreenWindow() {
    if (!frame_) return;
    // Otherwise the commander could take the focus back when the line ends.
    frame_->commander()->clearReturnFocus();
    frame_->activateWindow();
    frame_->screen()->setFocus(Qt::OtherFocusReason);
}

namespace {

// The title must match exactly, including case. Hidden windows are searched too, so one hidden by
// show command 0 can be found and shown again. If titles are shared, the first in Qt's list wins.
QWidget* topLevelTitled(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isWindow() && window->windowTitle() == title) return window;
    return nullptr;
}

void applyShowCommand(QWidget* window, int showCommand) {
    // The show commands of the window primitives: 0 hide, 2 and 6 minimise, 3 maximise,
    // anything else shows the window as it was.
    switch (showCommand) {
    case 0: window->hide(); break;
    case 2:
    case 6: window->showMinimized(); break;
    case 3: window->showMaximized(); break;
    default: window->showNormal(); break;
    }
}

} // namespace

bool DesktopHost::focusWindow(std::string_view title) {
    QWidget* window = topLevelTitled(qtText(title));
    // Leaves before the return flag is cleared, so a title that is not found does not change where
    // the focus goes.
    if (!window) return false;
    if (frame_) frame_->commander()->clearReturnFocus();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    return true;
}

std::string DesktopHost::focusedWindowTitle() {
    // Just asking for the title clears the flag, even when no window is active.
    if (frame_) frame_->commander()->clearReturnFocus();
    QWidget* active = QApplication::activeWindow();
    // Empty when none of this application's windows is active.
    return active ? codePageText(active->windowTitle().left(255)) : std::string();
}

bool DesktopHost::showWindowByTitle(std::string_view title, int showCommand) {
    QWidget* window = topLevelTitled(qtText(title));
    if (!window) return false;
    if (frame_) frame_->commander()->clearReturnFocus();
    applyShowCommand(window, showCommand);
    return true;
}

// `winhelp`: a help folder made as the program's own (with its keywords.tsv) opens at the
// keyword; a page or text file opens as it is. Anything else is not a help file we show.
bool DesktopHost::openHelpFile(std::string_view file, std::string_view keyword) {
    if (frame_) frame_->commander()->clearReturnFocus();
    return HelpWindow::showFile(frame_, qtText(file).toStdString(), qtText(keyword));
}

void DesktopHost::showCommander(int showCommand) {
    if (!frame_) return;
    frame_->commander()->clearReturnFocus();
    applyShowCommand(frame_->commander(), showCommand);
}

bool DesktopHost::openHelp(std::string_view keyword) {
    return HelpWindow::showKeyword(frame_, qtText(keyword));
}

// The callbacks hold the frame's pointer, so they must not be used after the frame is gone;
// setFrame(nullptr) hands the editors an empty set instead. The commander is looked up at each
// call, but messageOwner is fixed here.
void DesktopHost::setFrame(MainFrame* frame) {
    frame_ = frame;
    EditorSurroundings surroundings;
    if (frame) {
        surroundings.messageOwner = frame->commander();
        surroundings.appendToHistory = [frame](const QString& line) {
            frame->commander()->appendToHistory(line);
        };
        surroundings.flushConsole = [frame] { frame->commander()->flushConsole(); };
        surroundings.focusCommanderInput = [frame] { frame->commander()->focusInput(); };
        surroundings.clearReturnFocus = [frame] { frame->commander()->clearReturnFocus(); };
        surroundings.expertMode = [frame] { return frame->expertMode(); };
    }
    TMyFileWindow::setSurroundings(std::move(surroundings));
}

// Values without a source, such as the frame's size when there is no frame, keep the defaults of
// DisplayFacts. The work area leaves out space the system reserves, such as a task bar.
DisplayFacts DesktopHost::displayFacts() {
    DisplayFacts facts;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        facts.workAreaWidth = screen->availableGeometry().width();
        facts.workAreaHeight = screen->availableGeometry().height();
        facts.screenWidth = screen->geometry().width();
        facts.screenHeight = screen->geometry().height();
    }
    if (frame_) {
        facts.frameWidth = frame_->frameGeometry().width();
        facts.frameHeight = frame_->frameGeometry().height();
    }
    return facts;
}

void DesktopHost::storeSetting(std::string_view name, std::int32_t value) {
    UserSettings::forUser().writeInteger(qtText(name), value);
}

bool DesktopHost::editorIsOpen() {
    return !TMyFileWindow::openEditors().empty();
}

bool DesktopHost::bringEditSessionForward() {
    return frame_ && TMyFileWindow::bringEditSessionForward();
}

void DesktopHost::openEditor(const std::string& path, NodeRef names) {
    if (!frame_) return;
    TMyFileWindow::openOnFile(QString::fromStdString(path), names, false);
}

void DesktopHost::editAfterFailedLoad(const std::string& path) {
    if (!frame_) return;
    TMyFileWindow::editAfterFailedLoad(QString::fromStdString(path));
}

void DesktopHost::openFileEditor(const std::string& path) {
    if (!frame_) return;
    // Opens through the same function as openEditor, but with no names to go with the file.
    TMyFileWindow::openOnFile(QString::fromStdString(path), std::nullopt, false);
}

void DesktopHost::clearCommanderHistory() {
    if (frame_) frame_->commander()->clearHistory();
}

// Qt stacks override cursors, so calls must pair up: after two with true, one with false still
// leaves the wait cursor showing.
void DesktopHost::showWaitCursor(bool shown) {
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace kestrel
