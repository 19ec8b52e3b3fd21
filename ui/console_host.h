// The console front end: the interpreter without a window, for scripts, tests and batch
// use. Each line of standard input runs as a line typed in the commander; everything
// that reads from the console takes the next line of standard input, and the end of
// input counts as Cancel. Standard output receives what the commander's history would
// show, without the echo of typed lines. Text is UTF-8 outside, the code page inside.
#pragma once

#include "core/host.h"

#include <cstdio>
#include <string>

namespace kestrel {

class ConsoleHost final : public Host {
  public:
    explicit ConsoleHost(std::FILE* input) : inputDescriptor_(fileno(input)) {}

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

    // One line of standard input in the code page; false at the end, or when a halt ended
    // the read (then inputHalted()).
    bool nextInputLine(std::string& line);
    bool inputHalted() const { return halted_; }

  private:
    static constexpr int kHalted = -2;
    bool waitForInput();
    int nextInputByte(); // a byte, EOF at the end, kHalted

    int inputDescriptor_; // read directly, so that a halt can end a waiting read
    std::string buffer_;
    std::size_t bufferPosition_ = 0;
    bool halted_ = false;
    bool atEnd_ = false;
    bool firstLine_ = true;
    bool warnedLoss_ = false;
    bool haltPosted_ = false;
    std::string clipboard_;
};

// Runs the console mode with the program's arguments; returns the exit status.
int runConsole(int argc, char** argv);

} // namespace kestrel
