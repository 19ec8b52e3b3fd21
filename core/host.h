// The interpreter's one interface to its surroundings.
//
// The interpreter never talks to a window, a terminal or the system clipboard itself;
// it asks the host, which the desktop program and the console front end implement (and
// tests replace). Every text crossing this interface is in the build's code page; the
// host converts at its own boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What a console read is for; each has its own prompt and Cancel behaviour.
enum class ConsoleMode { Input = 0, Procedure = 1, List = 2, Pause = 3 };

// How the rest of a definition typed at the commander arrives: all at once (Read), not at
// all (Cancelled, with a halt asked for), or line by line through readConsoleLine.
enum class BodyRead { LineByLine, Read, Cancelled };

// An image crossing the host boundary (the clipboard): rows top first, each pixel
// 0x00RRGGBB, width * height pixels.
struct HostImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Facts about the display and the main window; zero where there is none (console mode).
struct DisplayFacts {
    int workAreaWidth = 0;
    int workAreaHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// Where the commander sits: floating in its own window or docked under the screen.
enum class CommanderPlacement { Floating, Docked };

class Host {
  public:
    virtual ~Host() = default;
    // Output to the commander (history or standard output): any text, newlines included.
    virtual void writeCommander(std::string_view text) = 0;
    // One line from the user; false on Cancel or at end of input.
    virtual bool readConsoleLine(ConsoleMode mode, std::string_view prompt, std::string& line) = 0;
    // The rest of a definition whose title line was typed at the commander, when the host
    // collects it at once: each line ended by a line feed, the last the localised `end`.
    virtual BodyRead readDefinitionBody(std::string_view /*titleLine*/, std::string& /*body*/) {
        return BodyRead::LineByLine;
    }
    // Whether the body last collected at once made the definition; one that did not may be
    // offered again when the procedure is next begun.
    virtual void definitionBodyDone(bool /*defined*/) {}
    // True once console input has reached its end (console mode only).
    virtual bool consoleAtEnd() { return false; }
    // Lets waiting window messages run.
    virtual void pumpMessages() {}
    virtual void showMessageBox(std::string_view caption, std::string_view text) = 0;
    // The single-step box: true for OK, false for Cancel.
    virtual bool confirmStep(std::string_view caption, std::string_view text) = 0;
    // The commander's Halt command (posted; takes effect at the next check).
    virtual void requestHalt() = 0;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;
    // The image on the clipboard. Until a front end plugs in the system clipboard the
    // host keeps a private one, so slot 0 of the bitmaps behaves the same everywhere.
    virtual std::optional<HostImage> clipboardImage() { return clipboardImage_; }
    virtual void setClipboardImage(const HostImage& image) { clipboardImage_ = image; }

    // The window-level requests of the turtle-graphics primitives. Without windows
    // (console mode) there is nothing to float, focus or show: they do nothing, the
    // focus is nobody's and no help window opens.
    virtual void placeCommander(CommanderPlacement) {}
    virtual void showStatusWindow(bool) {}
    virtual void focusScreenWindow() {}
    // True when a top-level window with exactly that title took the focus.
    virtual bool focusWindow(std::string_view) { return false; }
    // The active window's title, empty when none.
    virtual std::string focusedWindowTitle() { return {}; }
    // Shows, hides, minimises ... the top-level window with that title, or the commander
    // (already floated), with the show command. After these focus requests the commander
    // does not take the focus back when its instruction line finishes.
    virtual bool showWindowByTitle(std::string_view, int) { return false; }
    virtual void showCommander(int) {}
    // Opens the help at the keyword (empty: the contents); false when no help can be shown.
    virtual bool openHelp(std::string_view) { return false; }
    // Opens a help file of the user's at the keyword; false when it cannot be shown.
    virtual bool openHelpFile(std::string_view, std::string_view) { return false; }
    virtual DisplayFacts displayFacts() { return {}; }
    // Stores one integer setting of the per-user settings store; console mode keeps none.
    virtual void storeSetting(std::string_view, std::int32_t) {}

    // Ends the program at once with the status (output flushed first); for the fatal
    // error kinds, which leave nothing that could still run.
    [[noreturn]] virtual void exitProgram(int status) = 0;
    // Ends the run with the status once control is back in the front end's loop, without
    // the exit check (a throw of the tag "system"); nothing else runs meanwhile.
    virtual void endRun(int status) { exitProgram(status); }

  private:
    std::optional<HostImage> clipboardImage_;
};

Host& host();
void setHost(Host* host);

} // namespace kestrel
