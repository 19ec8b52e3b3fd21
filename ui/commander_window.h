// The commander: the input line, the history of everything typed and printed, and the
// eight buttons that control a running program.
//
// The history is the console: output arrives through writeConsole, is gathered until a
// line feed and then appended as a line; a piece without a line feed is appended when
// the running line ends (flushConsole) or before the program reads from the console.
// The history keeps at most kHistoryLimit characters: when an append would pass it, the
// oldest 4096 characters go, as often as needed.
//
// Trace, Step and Status are check boxes shown as buttons: each reads the action a click
// performs ("Trace" while tracing is off, "NoTrace" while it is on). Halt and Pause only
// set request flags, which the running program polls at its stop checks, so they work
// while a program runs.
#pragma once

#include "ui/screen_window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

class QComboBox;

namespace kestrel {

class CommanderInput;
class CommanderHistory;

class CommanderWindow final : public QWidget {
  public:
    static constexpr int kHistoryLimit = 65536;
    static constexpr int kTrimSize = 4096;

    explicit CommanderWindow(QWidget* parent);

    // Execute, Enter and a double click: echo, dribble, reset the counters, run.
    void executeLine(const std::string& text);
    void appendToHistory(const QString& text);
    void clearHistory();
    void writeConsole(std::string_view text);
    void flushConsole();
    void updateButtonTexts();
    void copyStateFrom(const CommanderWindow& other);
    void focusInput();
    void selectAll();
    // The font chooser on the stored "CommanderFont": on OK the font is stored and used.
    void chooseFont();
    // Cleared by a line that moves the focus elsewhere, so that it stays moved.
    void clearReturnFocus() { returnFocus_ = false; }

    QLineEdit* input() const;
    QPlainTextEdit* history() const;
    QPushButton* button(const char* name) const;
    QComboBox* speedChooser() const { return speed_; }

    // What the buttons ask of the frame.
    std::function<void()> onStatusToggled;
    std::function<bool()> statusShown;
    std::function<void(TurtleSpeed)> onSpeedChosen;
    std::function<void()> onEdall;
    // A line it ran has finished (the status window's kernel values).
    std::function<void()> onLineDone;

    void pressExecute();
    void pressHalt();
    void pressPause();
    void pressTrace();
    void pressStep();
    void pressStatus();
    void pressReset();
    void pressEdall();

    // Copies the history's line at the caret (the whole logical line) into the input.
    void copyCaretLineToInput();
    void setTurtleSpeedShown(TurtleSpeed speed);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A typing key on a button goes to the input line; the buttons ignore other keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setupControls();
    void setupButtons();
    void setupSpeedChooser();
    void measureButtonWidth();
    void applyFont(const QFont& font);
    void applyLineHeight();
    void layoutControls();
    QPushButton* addButton(const char* name, const std::string& text,
                           void (CommanderWindow::*press)());
    void setCheckButton(QPushButton* button, bool on, const std::string& offText,
                        const std::string& onText);

    CommanderInput* input_ = nullptr;
    CommanderHistory* history_ = nullptr;
    QComboBox* speed_ = nullptr;
    std::string pendingOutput_;
    int buttonWidth_ = 60;
    int lineHeight_ = 20;
    bool returnFocus_ = false;
};

} // namespace kestrel
