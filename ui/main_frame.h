// The main frame: the menu bar, the splitter with the screen window above the docked
// commander, and the rule that decides whether the program may close.
//
// Menu commands are thin: they ask their questions, then hand the work to the
// workspace, file and drawing code, or build an instruction and run it through the
// commander so that it shows in the history. Every command is registered once in the
// action registry under its command number (action_registry.h).
//
// The commander lives docked in the splitter or floating in a window of its own; docking
// or floating builds a new commander and copies the old one's state into it, so exactly
// one commander exists at any time.
#pragma once

#include "ui/action_registry.h"
#include "ui/program_options.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

class QSplitter;

namespace kestrel {

class CommanderWindow;
class CStatusWindow;
class HelpWindow;
class MenuDialogs;
class ScreenWindow;

class MainFrame final : public QMainWindow {
  public:
    explicit MainFrame(const ProgramOptions& options);
    ~MainFrame() override;

    ActionRegistry& actions() { return actions_; }
    MenuDialogs& dialogs() { return *dialogs_; }
    // The status window: opened or closed (at most one), and nullptr while closed.
    void showStatus(bool shown);
    CStatusWindow* statusWindow() const;
    ScreenWindow* screen() const { return screen_; }
    CommanderWindow* commander() const { return commander_; }
    bool commanderDocked() const { return docked_; }
    void dockCommander();
    void floatCommander();
    // The program's own title again, after a dialog or a program changed it.
    void resetTitle();

    // The close check: true when the program may close now.
    bool mayClose();
    // Closes once the close check agrees; the event loop then ends with the status.
    void requestClose();
    void setExitStatus(int status) { exitStatus_ = status; }
    // Told once the close check agreed and the frame closed, with the exit status; the
    // program then ends its event loop.
    std::function<void(int status)> onClosed;

    // The File and Bitmap menu commands (also reached through actions()).
    void newWorkspace();
    void loadWorkspace(bool replace);
    bool saveWorkspace();
    bool saveWorkspaceAs();
    void newBitmap();
    void loadBitmap();
    bool saveBitmap();
    bool saveBitmapAs();
    void exitCommand();
    void cycleFocus();
    void selectAllInFocus();

    bool expertMode() const { return options_.expertMode; }
    const QString& workspaceFileName() const { return workspaceFile_; }
    bool workspaceUnnamed() const { return workspaceUnnamed_; }

    // The OK/Cancel questions of the frame (a question icon, owned by the commander).
    bool askOkCancel(const QString& caption, const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setupMenus();
    void setupFileMenu();
    void setupBitmapMenu();
    void setupSetMenu();
    void setupZoomMenu();
    void setupHelpMenu();
    void setupShortcuts();
    void setupCommander(CommanderWindow* commander);
    void placeWindow();
    void growToShowTheWholeSurface();
    void storePlacement();
    void runWorkspaceFile(const QString& path);
    bool writeWorkspace(const QString& path);
    bool writeBitmap(const QString& path);
    QString chooseFile(bool save, const QString& filter, const QString& suffix,
                       const QString& start);
    void openDocument(const QString& relativePath);
    void showHelp(const QString& keyword);
    int askSaveBeforeExit();

    const ProgramOptions& options_;
    ActionRegistry actions_;
    std::unique_ptr<MenuDialogs> dialogs_;
    QPointer<CStatusWindow> status_;
    QSplitter* splitter_ = nullptr;
    ScreenWindow* screen_ = nullptr;
    CommanderWindow* commander_ = nullptr;
    bool docked_ = false;
    bool closeAgreed_ = false;
    bool fitted_ = false;
    int exitStatus_ = 0;
    QString workspaceFile_ = "logo.lgo";
    bool workspaceUnnamed_ = true;
    QString bitmapFile_ = "logo.bmp";
    bool bitmapUnnamed_ = true;
};

} // namespace kestrel
