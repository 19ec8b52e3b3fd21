// The console front end: the interpreter without a window, for scripts, tests and batch
// use. Each line of standard input runs as a line typed in the commander; everything
// that reads from the console takes the next line of standard input, and the end of
// input counts as Cancel. Standard output receives what the commander's history would
// show, without the echo of typed lines. Text is UTF-8 outside, the code page inside.
//
// The lines run on a Qt event loop without widgets, so that timers, sockets and serial
// ports deliver their callbacks between lines and, while a line runs, at its stop
// checks. Standard input is read through one buffer of our own: the loop is woken when
// the descriptor becomes readable, and a line the buffer already holds runs without
// waiting for it.
#pragma once

#include "core/host.h"

#include <string>

namespace kestrel {

// Standard input, split into lines by our own buffer.
class InputLines {
  public:
    explicit InputLines(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    // One read of what is waiting (blocks when nothing is); false at the end of input.
    bool fillOnce();
    // Takes the next complete line (or the last piece at the end of input).
    bool takeLine(std::string& raw);
    bool hasLine() const;
    bool atEnd() const { return ended_ && buffer_.empty(); }
    // What was read of a line that a halt ended goes with the halted read.
    void dropPartialLine() { buffer_.clear(); }

  private:
    int fd_;
    bool ended_ = false;
    std::string buffer_;
};

class ConsoleHost final : public Host {
  public:
    explicit ConsoleHost(int inputFd) : input_(inputFd) {}

    void writeCommander(std::string_view text) override;
    bool readConsoleLine(ConsoleMode mode, std::string_view prompt, std::string& line) override;
    bool consoleAtEnd() override { return atEnd_; }
    // Delivers a posted Halt (it halts the program when one is running), then lets the
    // devices' events run.
    void pumpMessages() override;
    void showMessageBox(std::string_view caption, std::string_view text) override;
    bool confirmStep(std::string_view caption, std::string_view text) override;
    // Posts the Halt command; it acts only when messages are let run (not while yielding
    // is off).
    void requestHalt() override;
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(std::string_view text) override { clipboard_ = text; }
    [[noreturn]] void exitProgram(int status) override;

    // The idle step between lines: a Halt posted by the line finds no program to stop.
    void spendPostedHalt() { haltPosted_ = false; }

    // One line of standard input in the code page, waiting for it; false at the end, or
    // when a halt ended the read (then inputHalted()).
    bool nextInputLine(std::string& line);
    bool inputHalted() const { return halted_; }
    // The same, but only from what has been read already; false when no line is whole.
    bool bufferedInputLine(std::string& line);
    InputLines& input() { return input_; }

  private:
    void convertLine(const std::string& raw, std::string& line);
    bool waitForInput();

    InputLines input_;
    bool atEnd_ = false;
    bool firstLine_ = true;
    bool warnedLoss_ = false;
    bool haltPosted_ = false;
    bool halted_ = false;
    std::string clipboard_;
};

// Called right after the application object is made, which takes the user's locale.
void keepNumbersInTheCLocale();

// Runs the console mode with the program's arguments; returns the exit status.
int runConsole(int argc, char** argv);

} // namespace kestrel
