// The file editor: an editor window on one file, for `edit` (the workspace edit file,
// with the names it was opened for), for `windowfileedit` (an ordinary file) and after a
// failed load (a start-up or library file whose running ended in an error).
//
// The edit cycle: `edit` writes the named definitions to the edit file, the editor reads
// it and the file is deleted. Closing with the text saved writes the file again; once the
// window has gone the file is run line by line. When a line fails, the error is in the
// commander and the user may return to an editor on the same text, with the caret at the
// start of the line that failed and the text marked as changed. When nothing fails, the
// named definitions are erased and the file is run once more, so that a procedure whose
// text was deleted leaves the workspace. Closing without saving leaves no file, so that
// nothing is run or erased. An editor's text is never dropped without a question.
//
// Process-wide: the list of open editors (newest first), and the state of the last run
// of an editor's text (whether it failed, and the line where the failing line began).
// Outside expert mode at most one editor for `edit` is open at a time.
#pragma once

#include "core/node.h"
#include "ui/edit_window.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace kestrel {

class FindReplaceDialog;

// What the editors need of the rest of the program (the commander, the mode).
struct EditorSurroundings {
    QWidget* messageOwner = nullptr; // owns the questions asked after an editor closed
    std::function<void(const QString& line)> appendToHistory;
    std::function<void()> flushConsole;
    std::function<void()> focusCommanderInput;
    std::function<void()> clearReturnFocus;
    std::function<bool()> expertMode;
};

// The state of the last run of an editor's text.
struct ReloadState {
    bool failed = false; // it printed an error
    int line = 0;        // the text line (from 0) where the line being run began
};

class TMyFileWindow final : public TEditWindow {
  public:
    // Opens an editor on the file (UTF-8 path), first writing "to" and "end" lines into
    // it (with names) or one empty line (without) when it is missing or empty. names is a
    // contents list, or nothing for an editor of an ordinary file.
    static TMyFileWindow* openOnFile(const QString& fileName, std::optional<NodeRef> names,
                                     bool afterFailedLoad);
    // The failed-load step: an editor on the file, closed at once, whose going runs the
    // copy in the edit file and offers to return to it.
    static void editAfterFailedLoad(const QString& fileName);
    // An editor for `edit` that is open, when only one may be; brought to the front.
    static bool bringEditSessionForward();

    static const std::vector<TMyFileWindow*>& openEditors();
    // Frame destruction: every editor goes without running anything.
    static void destroyAll();
    static void setSurroundings(EditorSurroundings surroundings);
    static ReloadState& reloadState();

    ~TMyFileWindow() override;

    const QString& fileName() const { return fileName_; }
    bool openedForNames() const { return names_.has_value(); }
    QAction* command(const char* name) const;
    FindReplaceDialog* findDialog();

    // The commands of the menus.
    bool save();
    void saveAndExit();
    void saveToWorkspace();
    void testSelection();
    void chooseFont();
    void clearAll();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TMyFileWindow(QString fileName, std::optional<NodeRef> names, bool afterFailedLoad);

    void buildMenus();
    QMenu* addEditorMenu(const char* name, const char* menuText);
    QAction* addEditorCommand(QMenu* menu, const char* name, const char* commandText,
                              std::function<void()> run);
    void placeWindow();
    void storePlacement();
    bool readFile();
    bool writeFile();
    // Marks the text as changed without changing it and puts the caret at the start of
    // the line where the last run failed.
    void showFailedLine(int line);
    bool mayClose();
    void settleAfterClosing();
    bool runAccelerator(const QKeyEvent* key, bool run);

    QString fileName_;
    std::optional<NodeRef> names_; // held while the editor lives
    bool afterFailedLoad_ = false;
    bool settled_ = false;
    QFont font_;
    FindReplaceDialog* find_ = nullptr;
};

// The text of a Test! selection as the lines to run: a ";" and what follows it up to a
// line end, a "~" or the end become blanks; every "~" becomes a blank and so does the
// line end after it (with a carriage return before it), joining the next line on; then
// the text is cut at each line end. Paragraph separators count as line ends.
std::vector<QString> linesToTest(const QString& selection);

} // namespace kestrel
