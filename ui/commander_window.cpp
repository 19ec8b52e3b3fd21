/*
 * Runs the window where Logo lines are typed, echoed and executed. A line from the input, a double
 * click in the history or the Reset button ends in executeLine, which echoes it, resets the
 * per-line counters, runs it and flushes output left without a newline. Program output arrives in
 * pieces through writeConsole and reaches the history as whole lines. Typing keys pressed in the
 * history or on a button are sent on to the input line. Trace and step state lives outside the
 * window, so updateButtonTexts has to run after a change for the buttons to match.
 */
#include "ui/commander_window.h"

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/texts.h"
#include "graphics/turtle_world.h"
#include "ui/key_codes.h"
#include "ui/popup_text_edit.h"
#include "ui/qt_text.h"
#include "ui/startup.h"
#include "ui/stored_font.h"
#include "ui/user_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace kestrel {

// The input line: Enter executes, Up goes to the history with its last line.
class CommanderInput final : public QLineEdit {
  public:
    explicit CommanderInput(CommanderWindow* commander)
        : QLineEdit(commander), commander_(commander) {
        setObjectName("input");
        // setText obeys this limit as well, so a longer history line is cut to 255 characters when
        // it is copied here.
        setMaxLength(255);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Up) {
            QPlainTextEdit* history = commander_->history();
            // Puts the caret at the start of the last line, or of the one before when the last is
            // blank. The copy must come after these moves, because it takes whatever line the
            // caret is in.
            history->moveCursor(QTextCursor::End);
            history->moveCursor(QTextCursor::StartOfBlock);
            if (history->textCursor().block().text().isEmpty())
                history->moveCursor(QTextCursor::PreviousBlock);
            commander_->copyCaretLineToInput();
            history->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            selectAll();
            return;
        }
        if (event->key() == Qt::Key_F1) {
            PopupTextEdit::showHelpOnSelection(selectedText());
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QTextCursor cursor = commander_->history()->textCursor();
        // Setting a single position drops the history's selection and leaves the caret where the
        // selection began.
        cursor.setPosition(cursor.selectionStart());
        commander_->history()->setTextCursor(cursor);
        QLineEdit::focusInEvent(event);
    }

  private:
    CommanderWindow* commander_;
};

// The history: read-only; moving in it copies the caret's line into the input line, and
// typing goes to the input line.
class CommanderHistory final : public PopupTextEdit {
  public:
    explicit CommanderHistory(CommanderWindow* commander)
        : PopupTextEdit(commander, MenuItems::Empty), commander_(commander) {
        setObjectName("history");
        setReadOnly(true);
        setUndoRedoEnabled(false);
        // Selection by keyboard keeps the caret movable with the keys although the text is
        // read-only; moveAndCopy depends on that.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        viewport()->setCursor(Qt::ArrowCursor);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, colours.color(QPalette::Button));
        setPalette(colours);
        fillMenu();
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool control = event->modifiers() & Qt::ControlModifier;
        // Copying has to be handled before the typing test below, so that it acts on the history's
        // own selection and leaves the focus here.
        if (control && event->key() == Qt::Key_C) return QPlainTextEdit::keyPressEvent(event);
        if (control && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End))
            return moveAndCopy(event);
        if (!control) {
            switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: return moveAndCopy(event);
            case Qt::Key_Down:
                // With the caret at the very end there is no line further down, so Down leaves the
                // history for the input line, the reverse of Up there.
                if (!textCursor().hasSelection() && textCursor().atEnd()) {
                    commander_->focusInput();
                    return;
                }
                return moveAndCopy(event);
            case Qt::Key_Return:
            case Qt::Key_Enter: return QPlainTextEdit::keyPressEvent(event);
            case Qt::Key_F1: return PopupTextEdit::showHelpOnSelection(textCursor().selectedText());
            default: break;
            }
        }
        if (isTypingKey(*event)) {
            // The same event is sent on after the focus has moved, so the first character typed is
            // not lost.
            commander_->focusInput();
            QApplication::sendEvent(commander_->input(), event);
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) return PopupTextEdit::mouseReleaseEvent(event);
        QPlainTextEdit::mouseReleaseEvent(event);
        // While text is selected the input line is left alone, so dragging over the history to
        // copy something does not overwrite what was typed.
        if (!textCursor().hasSelection()) commander_->copyCaretLineToInput();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The base handler, which would select a word, is not called; the caret is placed by hand
        // so that the line under the mouse is the one copied and run.
        setTextCursor(cursorForPosition(event->position().toPoint()));
        commander_->copyCaretLineToInput();
        commander_->pressExecute();
    }

  private:
    // Read-only: only Copy, Select All and Topic Search.
    void fillMenu() {
        QAction* copy = menu()->addAction(qtText(localise("Copy")), this, &QPlainTextEdit::copy);
        menu()->addAction(qtText(localise("Select All")), this, &QPlainTextEdit::selectAll);
        menu()->addSeparator();
        menu()->addAction(qtText(localise("Topic Search")), this, &PopupTextEdit::topicSearch);
        connect(menu(), &QMenu::aboutToShow, this,
                [this, copy] { copy->setEnabled(textCursor().hasSelection()); });
    }
    void moveAndCopy(QKeyEvent* event) {
        QPlainTextEdit::keyPressEvent(event);
        commander_->copyCaretLineToInput();
    }
    CommanderWindow* commander_;
};

namespace {

// Goes through QString because toUpper works on Unicode text, not on code page bytes.
std::string upperCased(const std::string& codePage) {
    return codePageText(qtText(codePage).toUpper());
}

} // namespace

// The order matters: the button texts and the width measurement look buttons up by name, and
// applyFont comes last because it lays out the controls and needs the buttons, the speed chooser
// and buttonWidth_.
CommanderWindow::CommanderWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("commander");
    setWindowTitle(qtText(localise("Commander")));
    setupControls();
    setupButtons();
    setupSpeedChooser();
    updateButtonTexts();
    measureButtonWidth();
    applyFont(storedFont("CommanderFont"));
}

void CommanderWindow::setupControls() {
    history_ = new CommanderHistory(this);
    input_ = new CommanderInput(this);
    connect(input_, &QLineEdit::returnPressed, this, [this] { pressExecute(); });
}

QPushButton* CommanderWindow::addButton(const char* name, const std::string& text,
                                        void (CommanderWindow::*press)()) {
    auto* created = new QPushButton(qtText(text), this);
    // The object name is the key by which button() finds it again. The event filter lets the
    // window take over keys pressed while the button has the focus.
    created->setObjectName(name);
    created->setAutoDefault(false);
    created->installEventFilter(this);
    connect(created, &QPushButton::clicked, this, [this, press] { (this->*press)(); });
    return created;
}

void CommanderWindow::setupButtons() {
    addButton("halt", localise("Halt"), &CommanderWindow::pressHalt);
    addButton("trace", localise("Trace"), &CommanderWindow::pressTrace)->setCheckable(true);
    addButton("pause", localise("Pause"), &CommanderWindow::pressPause);
    addButton("status", localise("Status"), &CommanderWindow::pressStatus)->setCheckable(true);
    addButton("step", localise("Step"), &CommanderWindow::pressStep)->setCheckable(true);
    addButton("reset", localise("Reset"), &CommanderWindow::pressReset);
    addButton("execute", localise("Execute"), &CommanderWindow::pressExecute)->setDefault(true);
    addButton("edall", localise("Edall"), &CommanderWindow::pressEdall);
}

void CommanderWindow::setupSpeedChooser() {
    speed_ = new QComboBox(this);
    speed_->setObjectName("speed");
    speed_->setToolTip(qtText(localise("Turtle speed")));
    speed_->addItem(qtText(localise("Full speed")));
    speed_->addItem(qtText(localise("Fast")));
    speed_->addItem(qtText(localise("Slow")));
    speed_->addItem(qtText(localise("One segment at a time")));
    // The index is cast straight to TurtleSpeed, so the items must stay in the order of that enum.
    // activated is emitted only for a choice by the user, so setTurtleSpeedShown does not call
    // onSpeedChosen back.
    connect(speed_, &QComboBox::activated, this, [this](int index) {
        if (onSpeedChosen) onSpeedChosen(TurtleSpeed(index));
        focusInput();
    });
}

void CommanderWindow::setTurtleSpeedShown(TurtleSpeed speed) {
    speed_->setCurrentIndex(int(speed));
}

QPushButton* CommanderWindow::button(const char* name) const {
    // Gives null for a name that addButton never received. The callers in this class use the
    // result unchecked, so a renamed button must be renamed there too.
    return findChild<QPushButton*>(name);
}

QLineEdit* CommanderWindow::input() const {
    return input_;
}

QPlainTextEdit* CommanderWindow::history() const {
    return history_;
}

void CommanderWindow::measureButtonWidth() {
    const QFontMetrics metrics(button("edall")->font());
    int widest = 0;
    // Both captions of the toggling buttons are measured, so that a change from Trace to NoTrace
    // never needs a new layout. If the widest text takes 50 pixels, every button becomes 70 wide.
    const std::string texts[] = {localise("Halt"),    localise("Trace"),  localise("NoTrace"),
                                 localise("Pause"),   localise("Status"), localise("NoStatus"),
                                 localise("Step"),    localise("UnStep"), localise("Reset"),
                                 localise("Execute"), localise("Edall")};
    for (const std::string& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(qtText(text)));
    buttonWidth_ = widest + 20;
}

void CommanderWindow::applyFont(const QFont& font) {
    input_->setFont(font);
    history_->setFont(font);
    // The line height is taken from the input's new font and used by layoutControls, so it is set
    // between the two.
    applyLineHeight();
    layoutControls();
    update();
}

void CommanderWindow::chooseFont() {
    QFontDialog dialog(input_->font(), this);
    dialog.setObjectName("fontChooser");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Cancelling leaves both the stored font and the one on screen as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    UserSettings& settings = UserSettings::forUser();
    settings.writeFont("CommanderFont",
                       storedFields(dialog.selectedFont(), settings.readFont("CommanderFont")));
    // As stored, so that the next start shows the same.
    applyFont(storedFont("CommanderFont"));
}

void CommanderWindow::applyLineHeight() {
    lineHeight_ = QFontMetrics(input_->font()).height() + 6;
}

void CommanderWindow::layoutControls() {
    const int w = width();
    const int h = height();
    const int b = buttonWidth_;
    const int t = button("trace")->sizeHint().height();
    const int r = std::max(lineHeight_, input_->sizeHint().height());
    // For a width of 400 and buttons of 70, the columns start at 256 and 326 and end 4 pixels from
    // the edge. The input and the history are then 250 wide from 4, which leaves a gap of 2 before
    // the buttons. In a very narrow window their width stops at 0 and does not turn negative.
    const int left = w - 2 * b - 4;
    const int right = w - b - 4;
    button("halt")->setGeometry(left, 4, b, t);
    button("trace")->setGeometry(right, 4, b, t);
    button("pause")->setGeometry(left, t + 4, b, t);
    button("status")->setGeometry(right, t + 4, b, t);
    button("step")->setGeometry(left, 2 * t + 4, b, t);
    button("reset")->setGeometry(right, 2 * t + 4, b, t);
    button("execute")->setGeometry(left, h - t - 4, b, t);
    button("edall")->setGeometry(right, h - t - 4, b, t);
    input_->setGeometry(4, h - r - 4, std::max(0, w - 2 * b - 10), r);
    history_->setGeometry(4, 0, std::max(0, w - 2 * b - 10), std::max(0, h - r - 6));
    // The speed chooser sits between the upper and the lower buttons while there is room.
    const int speedTop = 3 * t + 8;
    speed_->setGeometry(left, speedTop, 2 * b, speed_->sizeHint().height());
    // With buttons and chooser 24 high, the chooser starts at 80 and shows from a window height of
    // 136; below that it would run into the Execute row.
    speed_->setVisible(speedTop + speed_->sizeHint().height() + 4 <= h - t - 4);
}

void CommanderWindow::resizeEvent(QResizeEvent*) {
    layoutControls();
    update();
}

void CommanderWindow::closeEvent(QCloseEvent* event) {
    // The commander cannot be closed on its own.
    event->ignore();
}

bool CommanderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !qobject_cast<QPushButton*>(watched))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows the key, so of the keys that are not for typing only Tab and Backtab
    // reach the button and can move the focus.
    if (!isTypingKey(*key)) return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
    focusInput();
    QApplication::sendEvent(input_, key);
    return true;
}

void CommanderWindow::focusInput() {
    input_->setFocus(Qt::OtherFocusReason);
}

void CommanderWindow::selectAll() {
    if (history_->hasFocus())
        history_->selectAll();
    else
        input_->selectAll();
}

// ---- the history ------------------------------------------------------------------------

void CommanderWindow::appendToHistory(const QString& text) {
    // With the echo off the text is dropped, not kept for later.
    if (!gFlags.echoToHistory) return;
    QTextDocument* document = history_->document();
    // The oldest text goes first when the history would pass its limit.
    while (document->characterCount() + text.size() + 1 > kHistoryLimit &&
           document->characterCount() > 1) {
        // Cuts kTrimSize characters from the start, or all that is left. characterCount includes
        // the closing paragraph mark, which cannot be removed: hence the 1 subtracted here, and
        // the count of 1 at which the loop stops.
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor,
                            std::min(kTrimSize, document->characterCount() - 1));
        cursor.removeSelectedText();
    }
    // A text that is too long on its own replaces the whole history and is cut at its end, keeping
    // its first kHistoryLimit - 1 characters.
    if (text.size() + 1 > kHistoryLimit) history_->clear();
    history_->appendPlainText(text.left(kHistoryLimit - 1));
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void CommanderWindow::clearHistory() {
    history_->clear();
    history_->moveCursor(QTextCursor::End);
}

void CommanderWindow::writeConsole(std::string_view text) {
    // Output may stop in the middle of a line, so the rest waits here. Writing "ab\ncd" appends
    // "ab" and keeps "cd"; a following "ef\n" then appends "cdef" as one line.
    pendingOutput_.append(text);
    std::size_t start = 0;
    for (std::size_t end; (end = pendingOutput_.find('\n', start)) != std::string::npos;
         start = end + 1)
        appendToHistory(qtText(std::string_view(pendingOutput_).substr(start, end - start)));
    // start is now just past the last newline, or 0 if there was none, in which case nothing is
    // erased. Erasing once after the loop keeps the positions found in it valid.
    pendingOutput_.erase(0, start);
}

void CommanderWindow::flushConsole() {
    // Without this test an empty buffer would add a blank line to the history after each command.
    if (pendingOutput_.empty()) return;
    appendToHistory(qtText(pendingOutput_));
    pendingOutput_.clear();
}

void CommanderWindow::copyCaretLineToInput() {
    // A block is one logical line, however the history wraps it on the screen.
    QString line = history_->textCursor().block().text().left(1024);
    // Only trailing blanks are dropped; the indentation at the start of the line is kept.
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    input_->setText(line);
}

void CommanderWindow::copyStateFrom(const CommanderWindow& other) {
    history_->setPlainText(other.history_->toPlainText());
    input_->setText(other.input_->text());
    speed_->setCurrentIndex(other.speed_->currentIndex());
    // An unfinished output line moves along, so that its remainder joins it in this window.
    pendingOutput_ = other.pendingOutput_;
    // Trace and step are read from the shared state, but Status comes from this window's own
    // callbacks, which are not copied. They must be set beforehand, or the button shows as off and
    // disabled until the next update.
    updateButtonTexts();
    history_->moveCursor(QTextCursor::End);
}

// ---- the buttons ------------------------------------------------------------------------

void CommanderWindow::setCheckButton(QPushButton* target, bool on, const std::string& offText,
                                     const std::string& onText) {
    target->setChecked(on);
    target->setText(qtText(on ? onText : offText));
}

// A click has already flipped a checkable button by itself; setting the check mark again from the
// real state keeps the two from drifting apart.
void CommanderWindow::updateButtonTexts() {
    setCheckButton(button("trace"), traceAll(), localise("Trace"), localise("NoTrace"));
    setCheckButton(button("step"), stepAll(), localise("Step"), localise("UnStep"));
    const bool status = statusShown && statusShown();
    setCheckButton(button("status"), status, localise("Status"), localise("NoStatus"));
    // Without a handler a press could change nothing, so the button is disabled.
    button("status")->setEnabled(bool(onStatusToggled));
}

void CommanderWindow::executeLine(const std::string& text) {
    if (text.empty()) return;
    // The echo comes before the run, so the line stands above its own output in the history and in
    // the dribble file.
    appendToHistory(qtText(text));
    if (OutputSink* dribble = dribbleSink()) dribble->write(text + "\n");
    // These belong to a single line and must be cleared before it runs, or it would start with the
    // counts of the line before.
    gErractGuard = false;
    callCount() = 0;
    graphics::turtleWorld().surface().resetSegmentCount();
    runTopLevelLine(text);
    // Shows output that ended without a newline before onLineDone is called, and keeps it from
    // joining the output of the next line.
    flushConsole();
    if (onLineDone) onLineDone();
}

void CommanderWindow::pressExecute() {
    // The flag is read only after the line has run, so if it is cleared during the run the focus
    // stays where it is.
    returnFocus_ = true;
    const std::string text = codePageText(input_->text().left(255));
    // The text is taken first and the field cleared before the run, so anything entered while the
    // line is running is not wiped afterwards.
    input_->clear();
    executeLine(text);
    if (returnFocus_) focusInput();
}

void CommanderWindow::pressHalt() {
    haltModules();
    focusInput();
    // Halting only raises a request for the running program to notice. It is raised only while
    // Logo is busy, so a press when idle leaves nothing behind to stop the next line; haltModules
    // is called either way.
    if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
}

void CommanderWindow::pressPause() {
    focusInput();
    if (gFlags.logoBusyCount > 0) gFlags.pauseRequested = true;
}

void CommanderWindow::pressTrace() {
    // traceAll returns a reference to the shared flag, so this assignment changes it for the
    // interpreter as well.
    traceAll() = !traceAll();
    updateButtonTexts();
    focusInput();
}

void CommanderWindow::pressStep() {
    stepAll() = !stepAll();
    updateButtonTexts();
    focusInput();
}

void CommanderWindow::pressStatus() {
    if (onStatusToggled) onStatusToggled();
    // The status window may have been opened or closed by the callback, so the caption is
    // refreshed only afterwards.
    updateButtonTexts();
    focusInput();
}

void CommanderWindow::pressReset() {
    const std::string* alias = localisedAlias("clearscreen");
    // Runs through executeLine, so the command is echoed like a typed line, while text waiting in
    // the input stays untouched.
    executeLine(upperCased(alias ? *alias : std::string("clearscreen")));
    focusInput();
}

void CommanderWindow::pressEdall() {
    // Unlike Reset this bypasses executeLine: nothing is echoed or dribbled, the counters are not
    // reset and onLineDone is not called. The output therefore has to be flushed here, and the
    // focus is not pulled back to the input.
    runTopLevelLine("EDALL");
    flushConsole();
}

} // namespace kestrel
