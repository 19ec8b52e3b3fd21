/*
 * Edits a text file in a window and, for editors opened on names or after a failed load, runs the
 * edit file into the workspace when the window closes. openOnFile() makes sure there is text to
 * read, the constructor reads it, and closing goes through closeEvent(), mayClose() and
 * settleAfterClosing(). The list of open windows and the result of the last run are shared, and a
 * failed run leaves its line there for the editor opened next. Accelerator keys trigger the same
 * actions as the menus.
 */
#include "ui/file_editor_window.h"

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/front_end.h"
#include "prims/workspace.h"
#include "ui/find_replace_dialog.h"
#include "ui/help_window.h"
#include "ui/logo_highlighter.h"
#include "ui/popup_text_edit.h"
#include "ui/qt_text.h"
#include "ui/stored_font.h"
#include "ui/user_settings.h"
#include "ui/window_placement.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTextBlock>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace kestrel {

namespace {

// Holds plain pointers: closeEvent() and the destructor both take the window out, so no entry
// outlives its window.
std::vector<TMyFileWindow*> gEditors; // newest first
EditorSurroundings gSurroundings;
// Written by runEditFile() and read by openOnFile(); failed is cleared once it has been acted on,
// so that one failure is not shown in a second editor.
ReloadState gReload;

bool expertMode() {
    return gSurroundings.expertMode && gSurroundings.expertMode();
}

QString editFilePath() {
    return QString::fromStdString(editorFilePath());
}

void deleteEditFile() {
    std::remove(editorFilePath().c_str());
}

// Runs the edit file as the lines of the commander run, reporting into the reload state;
// false when there was no file to run.
bool runEditFile() {
    // While the count is above zero the idle step in ui/desktop_program.cpp puts off its work, so
    // it drains no queued callbacks in the middle of the run.
    ++gFlags.logoBusyCount;
    bool failed = false;
    int line = 0;
    const bool opened = reloadEditorFile(&failed, &line);
    --gFlags.logoBusyCount;
    if (gSurroundings.flushConsole) gSurroundings.flushConsole();
    gReload.failed = failed;
    gReload.line = line;
    return opened;
}

void focusCommander() {
    if (gSurroundings.focusCommanderInput) gSurroundings.focusCommanderInput();
}

// The accelerators of the editor's text, ahead of the program's own shortcuts.
struct Accelerator {
    QKeyCombination keys;
    // The object name of an action made in buildMenus(); runAccelerator() uses the found action
    // without a null check, so the name must exist there.
    const char* command;
};
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_X, "cut"},
    {Qt::SHIFT | Qt::Key_Delete, "cut"},
    {Qt::CTRL | Qt::Key_C, "copy"},
    {Qt::CTRL | Qt::Key_Insert, "copy"},
    {Qt::CTRL | Qt::Key_V, "paste"},
    {Qt::SHIFT | Qt::Key_Insert, "paste"},
    {Qt::CTRL | Qt::Key_Delete, "clearAll"},
    {Qt::CTRL | Qt::Key_Z, "undo"},
    {Qt::CTRL | Qt::Key_F, "find"},
    {Qt::CTRL | Qt::Key_H, "replace"},
    {QKeyCombination(Qt::Key_F3), "findNext"},
    {QKeyCombination(Qt::Key_F1), "topicSearch"},
    {Qt::CTRL | Qt::Key_D, "saveAndExit"},
    {Qt::CTRL | Qt::Key_A, "selectAll"},
};

} // namespace

// Turns a selection into the lines to run: comments become spaces, ~ joins a line to the next, and
// blank lines are dropped. For example "fd 10 ;x~", a newline and "rt 90" give one line: "fd 10",
// five spaces, "rt 90". Characters are replaced one for one, so size stays right throughout.
std::vector<QString> linesToTest(const QString& selection) {
    QString text = selection;
    // QTextCursor::selectedText() separates paragraphs with U+2029 rather than a newline.
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != ';') continue;
        for (; i < size && text[i] != '\n' && text[i] != '\r' && text[i] != '~'; ++i)
            text[i] = ' ';
        --i; // the line end or "~" is looked at again
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != '~') continue;
        text[i] = ' ';
        const qsizetype end = text.indexOf('\n', i);
        if (end < 0) break;
        text[end] = ' ';
        if (end > 0 && text[end - 1] == '\r') text[end - 1] = ' ';
    }
    std::vector<QString> lines;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) lines.push_back(line);
    }
    return lines;
}

// ---- opening ------------------------------------------------------------------------------

TMyFileWindow::TMyFileWindow(QString fileName, std::optional<NodeRef> names, bool afterFailedLoad)
    : fileName_(std::move(fileName)), names_(names), afterFailedLoad_(afterFailedLoad) {
    setObjectName("editor");
    setAttribute(Qt::WA_DeleteOnClose);
    // The window keeps its own reference to the names until the destructor, so they last through
    // settleAfterClosing().
    if (names_) addRef(*names_);
    const QString caption = qtText(localise("Editor"));
    setWindowTitle(caption);
    buildMenus();
    new LogoHighlighter(text()->document());
    connect(text(), &QPlainTextEdit::cursorPositionChanged, this,
            [this] { LogoHighlighter::showMatchingBracket(text()); });
    text()->installEventFilter(this);
    // An unreadable file leaves the editor without a name; save() then returns false for changed
    // text instead of writing to that file.
    if (!fileName_.isEmpty() && !readFile()) fileName_.clear();
    if (!names_ && !afterFailedLoad_)
        setWindowTitle(caption + " - " +
                       (fileName_.isEmpty() ? qtText(localise("(Untitled)")) : fileName_));
    font_ = storedFont("EditFont");
    text()->setFont(font_);
    // Starts the text as unchanged, so closing an untouched editor asks nothing.
    text()->document()->setModified(false);
    placeWindow();
    gEditors.insert(gEditors.begin(), this);
}

TMyFileWindow::~TMyFileWindow() {
    gEditors.erase(std::remove(gEditors.begin(), gEditors.end(), this), gEditors.end());
    if (names_) dropRef(*names_);
}

TMyFileWindow* TMyFileWindow::openOnFile(const QString& fileName, std::optional<NodeRef> names,
                                         bool afterFailedLoad) {
    QFile file(fileName);
    // readFile() treats an empty file as a failure, so a missing or empty one is first given
    // content: the preferred words for to and end on two lines when there are names, otherwise a
    // single newline.
    if (!file.exists() || file.size() == 0) {
        const std::string lines =
            names ? wordText(gWords.to.preferred()) + "\n" + wordText(gWords.end.preferred()) + "\n"
                  : std::string("\n");
        replaceFileContents(fileName.toStdString(), toUtf8(lines));
    }
    auto* editor = new TMyFileWindow(fileName, names, afterFailedLoad);
    if ((names || afterFailedLoad) && gReload.failed) {
        gReload.failed = false;
        editor->showFailedLine(gReload.line);
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    editor->text()->setFocus();
    if (gSurroundings.clearReturnFocus) gSurroundings.clearReturnFocus();
    return editor;
}

// The window is made but not shown. Its text is unchanged, so close() passes mayClose() without a
// question and settleAfterClosing() runs the edit file; if that fails, the user is offered a
// visible editor.
void TMyFileWindow::editAfterFailedLoad(const QString& fileName) {
    auto* editor = new TMyFileWindow(fileName, std::nullopt, true);
    gReload.failed = false;
    editor->close();
}

// Returns false in expert mode even when such an editor is open. Otherwise the newest unsettled
// editor on names comes forward; editors without names are passed over.
bool TMyFileWindow::bringEditSessionForward() {
    if (expertMode()) return false;
    for (TMyFileWindow* editor : gEditors) {
        if (!editor->names_ || editor->settled_) continue;
        if (editor->isMinimized()) editor->showNormal();
        editor->raise();
        editor->activateWindow();
        editor->text()->setFocus();
        return true;
    }
    return false;
}

const std::vector<TMyFileWindow*>& TMyFileWindow::openEditors() {
    return gEditors;
}

void TMyFileWindow::destroyAll() {
    // A copy is walked because each destructor erases its window from gEditors. Deleting sends no
    // close event, so nothing is asked, saved or run.
    const std::vector<TMyFileWindow*> editors = gEditors;
    for (TMyFileWindow* editor : editors) {
        editor->settled_ = true;
        delete editor;
    }
}

void TMyFileWindow::setSurroundings(EditorSurroundings surroundings) {
    gSurroundings = std::move(surroundings);
}

ReloadState& TMyFileWindow::reloadState() {
    return gReload;
}

void TMyFileWindow::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int w = work.width();
    const int h = work.height();
    // A work area of 1024 by 768 at the origin gives left 256, top 192, width 768 and height 403
    // (0.525 of 768, cut to a whole number).
    const QRect fallback(work.left() + w / 4, work.top() + h / 4, 3 * w / 4, int(0.7 * 0.75 * h));
    setGeometry(keptInside(UserSettings::forUser().readPlacement("Editor", fallback), work));
}

void TMyFileWindow::storePlacement() {
    if (!isMinimized()) UserSettings::forUser().writePlacement("Editor", geometry());
}

// ---- menus --------------------------------------------------------------------------------

QMenu* TMyFileWindow::addEditorMenu(const char* name, const char* menuText) {
    QMenu* menu = menuBar()->addMenu(qtText(localise(menuText)));
    menu->setObjectName(name);
    return menu;
}

QAction* TMyFileWindow::addEditorCommand(QMenu* menu, const char* name, const char* commandText,
                                         std::function<void()> run) {
    // The text after a tab is the key shown; the keys themselves are the accelerators.
    auto* action = new QAction(qtText(localise(commandText)), this);
    // The name is not translated, so command() finds the action in any language of the menus.
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(run));
    if (menu)
        menu->addAction(action);
    else
        menuBar()->addAction(action);
    return action;
}

void TMyFileWindow::buildMenus() {
    PopupTextEdit* edit = text();
    QMenu* file = addEditorMenu("fileMenu", "&File");
    addEditorCommand(file, "saveAndExit", "&Save and Exit\tCtrl+D", [this] { saveAndExit(); });
    // Read once while the menus are built: a later change of mode does not alter an open editor.
    if (expertMode())
        addEditorCommand(file, "saveToWorkspace", "Save to &Workspace",
                         [this] { saveToWorkspace(); });
    addEditorCommand(file, "print", "&Print...", [this] { printText(); });
    file->addSeparator();
    addEditorCommand(file, "exit", "E&xit", [this] { close(); });

    QMenu* change = addEditorMenu("editMenu", "&Edit");
    addEditorCommand(change, "undo", "&Undo\tCtrl+Z", [edit] { edit->undo(); });
    change->addSeparator();
    addEditorCommand(change, "cut", "&Cut\tCtrl+X", [edit] { edit->cut(); });
    addEditorCommand(change, "copy", "C&opy\tCtrl+C", [edit] { edit->copy(); });
    addEditorCommand(change, "paste", "&Paste\tCtrl+V", [edit] { edit->pastePlainText(); });
    addEditorCommand(change, "delete", "&Delete\tDel", [edit] { edit->deleteSelection(); });
    change->addSeparator();
    addEditorCommand(change, "clearAll", "C&lear All\tCtrl+Del", [this] { clearAll(); });
    addEditorCommand(change, "selectAll", "S&elect All\tCtrl+A", [this] { selectAll(); });

    QMenu* search = addEditorMenu("searchMenu", "&Search");
    addEditorCommand(search, "find", "&Find...\tCtrl+F",
                     [this] { findDialog()->open(FindReplaceDialog::Mode::Find); });
    addEditorCommand(search, "replace", "&Replace...\tCtrl+H",
                     [this] { findDialog()->open(FindReplaceDialog::Mode::Replace); });
    addEditorCommand(search, "findNext", "&Next\tF3", [this] { findDialog()->findNext(); });

    QMenu* set = addEditorMenu("setMenu", "Se&t");
    addEditorCommand(set, "font", "&Font...", [this] { chooseFont(); });
    addEditorCommand(nullptr, "test", "Test!", [this] { testSelection(); });

    QMenu* help = addEditorMenu("helpMenu", "&Help");
    const auto showHelp = [this](const QString& keyword) {
        if (!HelpWindow::showKeyword(this, keyword))
            QMessageBox::warning(this, qtText(localise("Error")),
                                 qtText(localise("No help pages were found beside the program.")));
    };
    addEditorCommand(help, "helpIndex", "&Index", [showHelp] { showHelp(QString()); });
    addEditorCommand(help, "helpEditor", "&Editor", [showHelp] { showHelp("Editor"); });
    addEditorCommand(help, "topicSearch", "&Topic Search\tF1", [edit] { edit->topicSearch(); });
}

QAction* TMyFileWindow::command(const char* name) const {
    return findChild<QAction*>(name);
}

FindReplaceDialog* TMyFileWindow::findDialog() {
    if (!find_) find_ = new FindReplaceDialog(text(), this);
    return find_;
}

// With run false it just tells whether the key is listed. The keypad mark is dropped, so Ctrl with
// the keypad's Insert copies too, but other modifiers must match exactly: Ctrl+Shift+C is not
// Ctrl+C.
bool TMyFileWindow::runAccelerator(const QKeyEvent* key, bool run) {
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const Accelerator& accelerator : kAccelerators) {
        if (accelerator.keys != pressed) continue;
        if (run) command(accelerator.command)->trigger();
        return true;
    }
    return false;
}

// A listed key passes here twice: accepting the ShortcutOverride makes Qt send it on as a key
// press, which then triggers the action. Returning true keeps the text from handling the press as
// well; for other keys false lets it through.
bool TMyFileWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text() && event->type() == QEvent::ShortcutOverride &&
        runAccelerator(static_cast<QKeyEvent*>(event), false)) {
        event->accept(); // the key comes to the text, and so to the table below
        return true;
    }
    if (watched == text() && event->type() == QEvent::KeyPress)
        return runAccelerator(static_cast<QKeyEvent*>(event), true);
    return TEditWindow::eventFilter(watched, event);
}

// ---- the file -----------------------------------------------------------------------------

bool TMyFileWindow::readFile() {
    QFile file(fileName_);
    // A file that cannot be opened counts as size 0. Sizes outside 1 to INT_MAX and short reads
    // end in the same warning, so part of a file is not shown.
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
    const QByteArray bytes = size >= 1 && size <= INT_MAX ? file.read(size) : QByteArray();
    if (bytes.isEmpty() || bytes.size() != size) {
        QMessageBox::warning(
            gSurroundings.messageOwner, qtText(localise("Kestrel")),
            qtText(localise("Unable to read file \"%s\" from disk")).replace("%s", fileName_));
        return false;
    }
    text()->setPlainText(QString::fromUtf8(bytes));
    text()->document()->setModified(false);
    return true;
}

bool TMyFileWindow::writeFile() {
    QString content = text()->toPlainText();
    // The newline goes into the written content and not into the text on screen; an empty text
    // gives an empty file.
    if (!content.isEmpty() && !content.endsWith('\n')) content += '\n';
    const QByteArray bytes = content.toUtf8();
    if (!replaceFileContents(fileName_.toStdString(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        QMessageBox::warning(
            this, qtText(localise("Kestrel")),
            qtText(localise("Unable to write file \"%s\" to disk")).replace("%s", fileName_));
        return false;
    }
    text()->document()->setModified(false);
    return true;
}

bool TMyFileWindow::save() {
    // Unchanged text counts as saved and the file is not touched, so a text whose file has been
    // deleted must be marked changed to be written again.
    if (!text()->document()->isModified()) return true;
    return !fileName_.isEmpty() && writeFile();
}

void TMyFileWindow::showFailedLine(int line) {
    QTextCursor cursor(text()->document());
    cursor.insertText(" "); // changed, though the text is the same again
    cursor.deletePreviousChar();
    const QTextBlock block = text()->document()->findBlockByNumber(line);
    text()->setTextCursor(QTextCursor(block.isValid() ? block : text()->document()->lastBlock()));
    text()->ensureCursorVisible();
    // settleAfterClosing() deletes the edit file after reopening the text; this mark makes save()
    // write it anew and closing ask first.
    text()->document()->setModified(true);
}

// ---- commands -----------------------------------------------------------------------------

void TMyFileWindow::saveAndExit() {
    // Saving first clears the changed mark, so close() asks nothing; if the write failed, the mark
    // stays and mayClose() asks.
    save();
    close();
}

void TMyFileWindow::saveToWorkspace() {
    save();
    if (names_) {
        gReload.failed = false;
        runEditFile();
        deleteEditFile();
        gFlags.workspaceModified = true;
    }
    if (!gReload.failed) return;
    QMessageBox::critical(
        this, qtText(localise("Save to Workspace")),
        qtText(localise("There was a problem saving the contents of the editor to "
                        "the workspace.  The cursor will be positioned just after "
                        "last successful definition.\n\nCheck the Commander for "
                        "possible error message.")));
    gReload.failed = false;
    showFailedLine(gReload.line);
}

void TMyFileWindow::testSelection() {
    // With nothing selected no line is run. The lines are worked out before the first one runs, so
    // a line that alters the editor does not change the rest.
    for (const QString& line : linesToTest(text()->textCursor().selectedText())) {
        if (gSurroundings.appendToHistory) gSurroundings.appendToHistory(line);
        runTopLevelLine(codePageText(line));
        if (gSurroundings.flushConsole) gSurroundings.flushConsole();
    }
}

void TMyFileWindow::chooseFont() {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, font_, this, qtText(localise("Font")));
    if (!chosen) return;
    UserSettings& settings = UserSettings::forUser();
    settings.writeFont("EditFont", storedFields(font, settings.readFont("EditFont")));
    font_ = font;
    text()->setFont(font_); // the modified mark stays as it was
}

void TMyFileWindow::clearAll() {
    // Removal through a cursor can be undone, whereas QPlainTextEdit::clear() would also drop the
    // undo history.
    QTextCursor cursor(text()->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

// ---- closing ------------------------------------------------------------------------------

bool TMyFileWindow::mayClose() {
    if (!text()->document()->isModified()) return true;
    QMessageBox box(
        QMessageBox::Question, qtText(localise("Contents Changed")),
        qtText(localise("The contents have changed.\nWould you like to save the changes "
                        "to the workspace?")),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName("contentsChanged");
    switch (box.exec()) {
    // A failed save refuses the close, so the text is not lost.
    case QMessageBox::Yes: return save();
    case QMessageBox::No: return true;
    default: return false;
    }
}

// settled_ lets a repeated close through without asking or running again, so it is set before
// settleAfterClosing(), whose message boxes let other events in. The window leaves the list first,
// so bringEditSessionForward() cannot pick it. Its members stay valid meanwhile, as
// WA_DeleteOnClose deletes it after this handler returns.
void TMyFileWindow::closeEvent(QCloseEvent* event) {
    if (settled_) return event->accept();
    if (!mayClose()) return event->ignore();
    event->accept();
    settled_ = true;
    storePlacement();
    gEditors.erase(std::remove(gEditors.begin(), gEditors.end(), this), gEditors.end());
    if (find_) find_->hide();
    hide();
    settleAfterClosing();
}

// What the going of an editor does: the saved text is run into the workspace (for names
// or after a failed load), or the callback of windowfileedit is queued.
void TMyFileWindow::settleAfterClosing() {
    if (!names_ && !afterFailedLoad_) {
        fileEditorClosed();
        return;
    }
    gReload.failed = false;
    const bool opened = runEditFile();
    if (gReload.failed) {
        QMessageBox box(
            QMessageBox::Critical, qtText(localise("Save to Workspace")),
            qtText(localise("There was a problem saving the contents of the editor to the "
                            "workspace.  The cursor will be positioned just after last "
                            "successful definition.\n\nCheck the Commander for possible "
                            "error message.\n\nReturn to the editor?")),
            QMessageBox::Yes | QMessageBox::No, gSurroundings.messageOwner);
        box.setObjectName("returnToEditor");
        if (box.exec() == QMessageBox::Yes) {
            // The new editor reads the edit file before it is deleted and takes its own reference
            // to names_; from then on the text lives in the window until it is saved.
            openOnFile(editFilePath(), names_, afterFailedLoad_);
            deleteEditFile();
            gFlags.workspaceModified = true;
        } else {
            gReload.failed = false;
            focusCommander();
        }
        return;
    }
    if (names_ && opened) {
        // The first run showed that the text has no fault. Now the names are erased and the text
        // is run again, so a procedure deleted from the text also goes from the workspace. A
        // failed first run returns above, before anything is erased.
        if (!eraseContents(*names_)) {
            printError();
            setStopState(StopState::Running);
        }
        runEditFile();
        gReload.failed = false; // the text ran once without fault; it is not reopened
    }
    deleteEditFile();
    focusCommander();
}

} // namespace kestrel
