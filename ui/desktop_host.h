// The desktop program's host: the interpreter's surroundings are the main frame, its
// commander and the system's dialogs and clipboard.
//
// Output goes to the commander's history; console reads are modal input boxes (the rest
// of a definition typed at the commander one small editor, MiniEditor, whose body is
// kept and offered again while it has made no definition); message
// boxes are owned by the commander. pumpMessages lets the event loop run (at most once
// every few milliseconds, which keeps Halt, Pause and live drawing prompt while costing
// the running program little). `endRun` ends the event loop once control is back in it,
// and the program never ends inside a nested loop.
#pragma once

#include "core/host.h"
#include "prims/front_end.h"

#include <QString>

#include <chrono>
#include <optional>

namespace kestrel {

class MainFrame;

class DesktopHost final : public Host, public WorkspaceFrontEnd {
  public:
    static constexpr std::chrono::milliseconds kPumpInterval{4};
    static constexpr int kConsoleLineLength = 255;

    // Also tells the editors where the commander is.
    void setFrame(MainFrame* frame);
    MainFrame* frame() const { return frame_; }

    // Host
    void writeCommander(std::string_view text) override;
    bool readConsoleLine(ConsoleMode mode, std::string_view prompt, std::string& line) override;
    BodyRead readDefinitionBody(std::string_view titleLine, std::string& body) override;
    void definitionBodyDone(bool defined) override;
    void pumpMessages() override;
    void showMessageBox(std::string_view caption, std::string_view text) override;
    bool confirmStep(std::string_view caption, std::string_view text) override;
    void requestHalt() override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;
    [[noreturn]] void exitProgram(int status) override;
    void endRun(int status) override;
    std::optional<HostImage> clipboardImage() override;
    void setClipboardImage(const HostImage& image) override;
    void placeCommander(CommanderPlacement placement) override;
    void focusScreenWindow() override;
    void showStatusWindow(bool shown) override;
    bool focusWindow(std::string_view title) override;
    std::string focusedWindowTitle() override;
    bool showWindowByTitle(std::string_view title, int showCommand) override;
    void showCommander(int showCommand) override;
    bool openHelp(std::string_view keyword) override;
    bool openHelpFile(std::string_view file, std::string_view keyword) override;
    DisplayFacts displayFacts() override;
    void storeSetting(std::string_view name, std::int32_t value) override;

    // WorkspaceFrontEnd
    bool editorIsOpen() override;
    bool bringEditSessionForward() override;
    void openEditor(const std::string& path, NodeRef names) override;
    void editAfterFailedLoad(const std::string& path) override;
    void openFileEditor(const std::string& path) override;
    void clearCommanderHistory() override;
    void showWaitCursor(bool shown) override;

  private:
    void haltAsCommanded();

    // The small editor's last body while it has made no definition (an error in it, or
    // Cancel): offered again when the same procedure is next begun, so none is lost.
    struct KeptBody {
        QString titleLine;
        QString text;
    };
    std::optional<KeptBody> keptBody_;
    MainFrame* frame_ = nullptr;
    std::chrono::steady_clock::time_point lastPump_;
};

} // namespace kestrel
