/*
 * Builds the main window: a splitter with the turtle screen above and the commander below, the
 * menus and the shortcuts. Menu handlers call dialogs_, screen_ or commander_, or run Logo lines
 * and file operations directly, and mostly flush the commander's console afterwards. The commander
 * is replaced by a new object whenever it is docked or floated, so callbacks reach it through
 * commander_ at the moment they run and keep no copy of the pointer. Closing passes through
 * mayClose, which consults the global flags in gFlags about running Logo code and unsaved work.
 * The workspace and the bitmap each keep a file name and an unnamed mark that decide whether Save
 * has to ask for a name.
 */
#include "ui/main_frame.h"

#include "core/errors.h"
#include "core/interpreter.h"
#include "core/node.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/texts.h"
#include "graphics/picture_files.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"
#include "prims/front_end.h"
#include "prims/workspace.h"
#include "ui/commander_window.h"
#include "ui/file_editor_window.h"
#include "ui/help_window.h"
#include "ui/menu_dialogs.h"
#include "ui/qt_text.h"
#include "ui/save_before_exit_dialog.h"
#include "ui/screen_window.h"
#include "ui/status_window.h"
#include "ui/user_settings.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace kestrel {

namespace {

// Used as the handle width and also in the height sums of dockCommander and floatCommander, which
// have to agree with the real handle for the screen to keep its size.
constexpr int kSplitterWidth = 5;

QString programTitle() {
    return qtText(localise("Kestrel"));
}

QString logoFilter() {
    return qtText(localise("Logo Files (*.lgo)|*.lgo|All Files (*.*)|*.*|"));
}

QString bitmapFilter() {
    return qtText(
        localise("Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|*.gif|All Files (*.*)|*.*|"));
}

// "Name (*.x)|*.x|..." as the file dialog's list of name filters.
QStringList nameFilters(const QString& filter) {
    // The text alternates label and pattern, so only the even parts are kept, the label already
    // carrying its pattern in brackets. "Logo Files (*.lgo)|*.lgo|All Files (*.*)|*.*|" gives four
    // parts, the empty one after the last bar being skipped, and so the two filters "Logo Files
    // (*.lgo)" and "All Files (*.*)". A label left without a pattern at the end is dropped by the
    // i + 1 test.
    const QStringList parts = filter.split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters;
}

// Turns the failure code of the picture functions into a message. A code without a case here
// returns before the box is built, so the user sees nothing for it.
void showImageErrorBox(QWidget* owner, int code) {
    std::string text;
    switch (code) {
    case 1201: text = localise("Problem Reading GIF, check memory and diskspace"); break;
    case 1202: text = localise("Problem Generating GIF, check memory and diskspace"); break;
    case 1211: text = localise("Could not open .bmp"); break;
    case 1212: text = localise("Unable to create Windows 3.0 bitmap"); break;
    case 1213: text = localise("Could not write .bmp"); break;
    case 1214: text = localise("Not a Windows 3.0 bitmap"); break;
    default: return;
    }
    QMessageBox::critical(owner, qtText(localise("Error")), qtText(text));
}

// QMenu::addAction with an existing action only lists it and does not take ownership.
QAction* addItem(QMenu* menu, QAction* action) {
    menu->addAction(action);
    return action;
}

} // namespace

// The order of the set-up matters. The screen goes into the splitter first, which puts it above
// the commander; the menus come before dockCommander because that one subtracts the menu bar's
// height; placeWindow comes before it too, since the split is worked out from the frame's height.
MainFrame::MainFrame(const ProgramOptions& options) : options_(options), actions_(this) {
    setObjectName("mainFrame");
    setWindowTitle(programTitle());
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("splitter");
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    screen_ = new ScreenWindow(options.fitMode, splitter_);
    screen_->setWindowTitle(qtText(localise("Kestrel Screen")));
    // A minimum of one pixel lets the user drag the splitter almost to the top, while
    // setChildrenCollapsible(false) keeps the screen from vanishing altogether.
    screen_->setMinimumSize(1, 1);
    splitter_->addWidget(screen_);
    // The commander may be rebuilt (docking): a dialog's line goes to the current one.
    dialogs_ = std::make_unique<MenuDialogs>(
        this, [this](const std::string& line) { commander_->executeLine(line); });
    // The status window exists only while it is shown, so a change of status is dropped when there
    // is none.
    screen_->onStatusChanged = [this](graphics::StatusItem item) {
        if (status_) status_->refresh(item);
    };
    // Typing over the picture goes to the input line. The focus moves first and the same event is
    // then sent on, so that the first key is not lost and the following ones arrive there by
    // themselves.
    screen_->onTypingKey = [this](QKeyEvent* event) {
        commander_->focusInput();
        QApplication::sendEvent(commander_->input(), event);
    };
    setupMenus();
    setupShortcuts();
    placeWindow();
    dockCommander();
    screen_->attach();
    loadStoredActiveArea();
    gFlags.echoToHistory = true;
    const int speed = UserSettings::forUser().readInteger("TurtleSpeed", 0);
    // The stored number may be anything, so it is brought into 0 to 3 before the cast: a stored 7
    // becomes 3 and a stored -1 becomes 0.
    screen_->setTurtleSpeed(TurtleSpeed(std::clamp(speed, 0, 3)));
    commander_->setTurtleSpeedShown(screen_->turtleSpeed());
}

MainFrame::~MainFrame() {
    // The status window tells the commander when it goes; both go with the frame, and so
    // do the editors, without running their texts.
    TMyFileWindow::destroyAll();
    // Deleted here and not left to the frame's base class, which deletes child widgets only after
    // the members of MainFrame are gone: the destroyed handler set in showStatus still uses
    // status_ and commander_. With no status window this deletes null, which does nothing.
    delete status_.data();
    screen_->detach();
    gFlags.echoToHistory = false;
}

// ---- set-up -------------------------------------------------------------------------------

void MainFrame::setupMenus() {
    setupFileMenu();
    setupBitmapMenu();
    setupSetMenu();
    setupZoomMenu();
    setupHelpMenu();
}

// Each entry is made by actions_.add from a command id, a translated text and a handler, then
// listed in the menu. The handlers look up dialogs_ and commander_ when they are triggered, which
// is why the menus can be built before the first commander exists.
void MainFrame::setupFileMenu() {
    QMenu* menu = menuBar()->addMenu(qtText(localise("&File")));
    menu->setObjectName("fileMenu");
    // Qt draws what follows the tab in the column for shortcuts, so the explanation stands to the
    // right of the name.
    addItem(menu, actions_.add(Command::FileNew, qtText(localise("&New\t(erase workspace)")),
                               [this] { newWorkspace(); }));
    addItem(menu,
            actions_.add(Command::FileLoad, qtText(localise("&Load...\t(merge into workspace)")),
                         [this] { loadWorkspace(false); }));
    addItem(menu, actions_.add(Command::FileOpen, qtText(localise("&Open...\t(replace workspace)")),
                               [this] { loadWorkspace(true); }));
    addItem(menu, actions_.add(Command::FileSave, qtText(localise("&Save")),
                               [this] { saveWorkspace(); }));
    addItem(menu, actions_.add(Command::FileSaveAs, qtText(localise("Save &As...")),
                               [this] { saveWorkspaceAs(); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::FileEdit, qtText(localise("&Edit...")),
                               [this] { dialogs_->chooseProcedures("edit"); }));
    addItem(menu, actions_.add(Command::FileErase, qtText(localise("E&rase...")),
                               [this] { dialogs_->chooseProcedures("erase"); }));
    menu->addSeparator();
    addItem(menu,
            actions_.add(Command::FileExit, qtText(localise("E&xit")), [this] { exitCommand(); }));
}

void MainFrame::setupBitmapMenu() {
    QMenu* menu = menuBar()->addMenu(qtText(localise("&Bitmap")));
    menu->setObjectName("bitmapMenu");
    addItem(menu,
            actions_.add(Command::BitmapNew, qtText(localise("&New")), [this] { newBitmap(); }));
    addItem(menu, actions_.add(Command::BitmapLoad, qtText(localise("&Load...")),
                               [this] { loadBitmap(); }));
    addItem(menu,
            actions_.add(Command::BitmapSave, qtText(localise("&Save")), [this] { saveBitmap(); }));
    addItem(menu, actions_.add(Command::BitmapSaveAs, qtText(localise("Save &As...")),
                               [this] { saveBitmapAs(); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::BitmapPrint, qtText(localise("&Print...")),
                               [this] { dialogs_->printPicture(); }));
    addItem(menu, actions_.add(Command::BitmapPrintPreview, qtText(localise("Print Pre&view...")),
                               [this] { dialogs_->previewPicture(); }));
    addItem(menu, actions_.add(Command::BitmapPrinterSetup, qtText(localise("P&rinter Setup...")),
                               [this] { dialogs_->setUpPrinter(); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::BitmapActiveArea, qtText(localise("A&ctive Area...")),
                               [this] { dialogs_->chooseActiveArea(); }));
}

void MainFrame::setupSetMenu() {
    QMenu* menu = menuBar()->addMenu(qtText(localise("&Set")));
    menu->setObjectName("setMenu");
    addItem(menu, actions_.add(Command::SetPenSize, qtText(localise("Pen Si&ze...")),
                               [this] { dialogs_->openSizeDialog(); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::SetLabelFont, qtText(localise("&Label Font...")),
                               [this] { dialogs_->chooseLabelFont(); }));
    addItem(menu, actions_.add(Command::SetCommanderFont, qtText(localise("&Commander Font...")),
                               [this] { commander_->chooseFont(); }));
    menu->addSeparator();
    using Kind = MenuDialogs::ColourKind;
    addItem(menu, actions_.add(Command::SetPenColour, qtText(localise("&Pen Color...")),
                               [this] { dialogs_->openColourDialog(Kind::Pen); }));
    addItem(menu, actions_.add(Command::SetFloodColour, qtText(localise("F&lood Color...")),
                               [this] { dialogs_->openColourDialog(Kind::Flood); }));
    addItem(menu, actions_.add(Command::SetScreenColour, qtText(localise("&Screen Color...")),
                               [this] { dialogs_->openColourDialog(Kind::Screen); }));
}

void MainFrame::setupZoomMenu() {
    QMenu* menu = menuBar()->addMenu(qtText(localise("&Zoom")));
    menu->setObjectName("zoomMenu");
    // Zoom steps are relative to the present value: from 1.0, In gives 2.0 and then 4.0, and Out
    // undoes one In. Normal sets 1.0 outright.
    addItem(menu, actions_.add(Command::ZoomIn, qtText(localise("&In")),
                               [this] { screen_->setZoom(screen_->zoom() * 2); }));
    addItem(menu, actions_.add(Command::ZoomOut, qtText(localise("&Out")),
                               [this] { screen_->setZoom(screen_->zoom() / 2); }));
    addItem(menu, actions_.add(Command::ZoomNormal, qtText(localise("&Normal")),
                               [this] { screen_->setZoom(1.0); }));
}

void MainFrame::setupHelpMenu() {
    QMenu* menu = menuBar()->addMenu(qtText(localise("&Help")));
    menu->setObjectName("helpMenu");
    addItem(menu, actions_.add(Command::HelpIndex, qtText(localise("&Index")),
                               [this] { showHelp(QString()); }));
    addItem(menu, actions_.add(Command::HelpToEnglish, qtText(localise("LANGUAGE to English")),
                               [this] { showHelp("To English"); }));
    addItem(menu, actions_.add(Command::HelpFromEnglish, qtText(localise("English to LANGUAGE")),
                               [this] { showHelp("From English"); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::HelpTutorial, qtText(localise("&Tutorial")), [this] {
        // When the tutorial cannot be shown, the help opens without a keyword instead.
        if (!HelpWindow::showTutorial(this)) showHelp(QString());
    }));
    addItem(menu, actions_.add(Command::HelpDemo, qtText(localise("&Demo")), [this] {
        // The demo is run as a Logo line, so what it does depends on the procedure or primitive of
        // that name; the flush then brings out the text still held for the console.
        runTopLevelLine("demo");
        commander_->flushConsole();
    }));
    // The examples and the release notes sit beside the programs in lower case, as the
    // build makes them; the Russian program opens the Russian examples page.
    addItem(menu, actions_.add(Command::HelpExamples, qtText(localise("&Examples")), [this] {
        openDocument(buildLocale() == 1049 ? "examples/index-ru.html" : "examples/index.html");
    }));
    addItem(menu, actions_.add(Command::HelpReleaseNotes, qtText(localise("&Release Notes")),
                               [this] { openDocument("kestrel.txt"); }));
    menu->addSeparator();
    addItem(menu, actions_.add(Command::HelpAbout, qtText(localise("&About Kestrel...")), [this] {
        QMessageBox::about(this, qtText(localise("About Kestrel")),
                           qtText(localise("Kestrel Logo\nAn interactive Logo environment for "
                                           "learners and teachers.")));
    }));
    addItem(
        menu,
        actions_.add(Command::HelpAboutSecond, qtText(localise("About This &Build...")), [this] {
            QMessageBox::about(this, qtText(localise("About This Build")),
                               qtText(localise("The texts of this program come from its "
                                               "own text table; every primitive also "
                                               "works under its English name.")));
        }));
}

// These three commands appear in no menu, hence the empty texts. They are added to the frame
// itself because a QAction's shortcut works only once the action belongs to a widget, and the
// application-wide context lets them fire from a floating commander or an editor window as well.
void MainFrame::setupShortcuts() {
    addAction(actions_.add(Command::CycleFocus, QString(), [this] { cycleFocus(); }));
    actions_.action(Command::CycleFocus)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    actions_.action(Command::CycleFocus)->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actions_.add(Command::SelectAll, QString(), [this] { selectAllInFocus(); }));
    actions_.action(Command::SelectAll)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    actions_.action(Command::SelectAll)->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actions_.add(Command::Edall, QString(), [this] { commander_->pressEdall(); }));
    actions_.action(Command::Edall)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actions_.action(Command::Edall)->setShortcutContext(Qt::ApplicationShortcut);
}

// Sets the first geometry. In fit mode it is simply the surface's size at the corner of the work
// area, to be enlarged later by growToShowTheWholeSurface; otherwise the stored placement is used,
// with a default computed from the surface size.
void MainFrame::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed size stands in when Qt reports no primary screen.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const graphics::Surface& surface = graphics::turtleWorld().surface();
    if (options_.fitMode) {
        setGeometry(QRect(workArea.topLeft(), QSize(surface.width(), surface.height())));
        return;
    }
    const QRect start = defaultPlacement(surface.width(), surface.height(), workArea);
    // A stored placement can come from a larger or differently arranged screen, so it is passed
    // through keptInside with today's work area.
    setGeometry(keptInside(UserSettings::forUser().readWindowPlacement("Screen", start), workArea));
}

// Fit mode: the surface has the window's size, and the frame grows by what its menu,
// borders and commander take, so that the screen shows the whole surface.
void MainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, but the frame must grow only once,
    // or it would override a size the user has chosen since.
    if (!options_.fitMode || fitted_) return;
    fitted_ = true;
    // The zero timer postpones the measuring until control is back in the event loop, when the
    // viewport has had its chance to be laid out.
    QTimer::singleShot(0, this, [this] { growToShowTheWholeSurface(); });
}

// Adds to the frame exactly what the viewport lacks. With a surface of 1000 by 1000 and a viewport
// of 980 by 800, the frame becomes 20 wider and 200 higher. It never shrinks, as negative
// differences count as 0.
void MainFrame::growToShowTheWholeSurface() {
    const graphics::Surface& surface = graphics::turtleWorld().surface();
    const QSize shown = screen_->viewport()->size();
    const int dx = std::max(0, surface.width() - shown.width());
    const int dy = std::max(0, surface.height() - shown.height());
    if (dx == 0 && dy == 0) return;
    resize(width() + dx, height() + dy);
    QList<int> sizes = splitter_->sizes();
    // The splitter would share the new height between its two panes; giving all of dy to the first
    // one leaves the commander as high as it was. With the commander floating there are not two
    // panes and nothing needs setting.
    if (sizes.size() == 2) splitter_->setSizes({sizes[0] + dy, sizes[1]});
}

// Asking for the state that already holds creates and closes nothing; the button texts are
// refreshed either way.
void MainFrame::showStatus(bool shown) {
    if (shown && !status_) {
        status_ = new CStatusWindow(this);
        // Runs however the window comes to be destroyed, so the commander's button is right even
        // when the user closes the window directly.
        connect(status_, &QObject::destroyed, this, [this] {
            // A widget says it is destroyed before its guards are cleared.
            status_.clear();
            if (commander_) commander_->updateButtonTexts();
        });
        status_->show();
    } else if (!shown && status_) {
        status_->close();
    }
    if (commander_) commander_->updateButtonTexts();
}

CStatusWindow* MainFrame::statusWindow() const {
    return status_;
}

// Gives a new commander its links to the frame. Both dockCommander and floatCommander make a fresh
// CommanderWindow, so a hook added anywhere else would be lost at the next change.
void MainFrame::setupCommander(CommanderWindow* commander) {
    commander->statusShown = [this] { return !status_.isNull(); };
    commander->onStatusToggled = [this] { showStatus(status_.isNull()); };
    // After a line has run, the counts it may have changed are refreshed, provided the status
    // window is there to show them.
    commander->onLineDone = [this] {
        if (!status_) return;
        status_->refreshKernel(CStatusWindow::KernelItem::Calls);
        status_->refreshKernel(CStatusWindow::KernelItem::Memory);
        status_->refreshKernel(CStatusWindow::KernelItem::Vectors);
    };
    // The speed is applied at once and also stored under the key the constructor reads, so it
    // holds for the next start.
    commander->onSpeedChosen = [this](TurtleSpeed speed) {
        screen_->setTurtleSpeed(speed);
        UserSettings::forUser().writeInteger("TurtleSpeed", std::int32_t(speed));
    };
    // The buttons were first drawn before these hooks existed.
    commander->updateButtonTexts();
}

// ---- docking --------------------------------------------------------------------------------

void MainFrame::dockCommander() {
    // Docking twice would leave two commanders in the splitter.
    if (docked_) return;
    CommanderWindow* old = commander_;
    auto* docked = new CommanderWindow(splitter_);
    setupCommander(docked);
    const int height = std::max(
        100,
        UserSettings::forUser().readWindowPlacement("Commander", QRect(0, 0, 0, 150)).height());
    // In fit mode the frame grows by what the commander takes, so the screen keeps its size: a
    // commander 150 high adds 155 with the handle. floatCommander takes the same kind of sum off
    // again. On the first call there is no old commander, and growToShowTheWholeSurface does this
    // work.
    if (options_.fitMode && old) resize(width(), this->height() + kSplitterWidth + height);
    if (old) old->hide();
    splitter_->addWidget(docked);
    // The frame may not be laid out yet: its client is its height less the menu bar.
    const int client = this->height() - menuBar()->sizeHint().height();
    // The screen gets what the handle and the commander leave over. With a client of 620 and a
    // commander of 150 the share is 1 - 155 / 620 = 0.75, so the panes are asked for 465 and 155.
    // With a client of only 100 the share would be -0.55; it is set to 0.1 and the panes to 10 and
    // 90.
    double screenShare = client > 0 ? 1.0 - double(kSplitterWidth + height) / client : 0.5;
    if (screenShare < 0) screenShare = 0.1;
    if (screenShare > 1) screenShare = 0.9;
    const int total = std::max(client, 1);
    splitter_->setSizes({int(total * screenShare), total - int(total * screenShare)});
    // Has to come before old is given up, as the state is read from the old window.
    if (old) docked->copyStateFrom(*old);
    setWindowTitle(programTitle());
    // The old commander may be running the line that asked for this: it goes later.
    if (old) old->deleteLater();
    // From here the callbacks that go through commander_ reach the new window; the old one lives
    // on, hidden, until the event loop deletes it.
    commander_ = docked;
    commander_->show();
    commander_->focusInput();
    docked_ = true;
}

void MainFrame::resetTitle() {
    setWindowTitle(programTitle());
}

// The reverse of dockCommander: a new commander in a window of its own takes over the state of the
// docked one. It does nothing when the commander already floats.
void MainFrame::floatCommander() {
    if (!docked_) return;
    CommanderWindow* old = commander_;
    auto* floating = new CommanderWindow(this);
    // The frame stays its parent, so it is still deleted with the frame, but this flag makes it a
    // separate top-level window instead of a widget drawn inside the frame.
    floating->setWindowFlags(Qt::Window);
    setupCommander(floating);
    floating->copyStateFrom(*old);
    const QRect placement = UserSettings::forUser().readWindowPlacement(
        "Commander", QRect(x(), y() + height(), width(), 150));
    // storePlacement records only a height while docked, with x, y and width at 0, so a usable
    // minimum of 300 by 100 is enforced here.
    floating->setGeometry(placement.x(), placement.y(), std::max(placement.width(), 300),
                          std::max(placement.height(), 100));
    floating->show();
    old->hide();
    // Gives back the height that the docked commander and the handle took, so the screen in fit
    // mode stays as large as the surface.
    if (options_.fitMode) resize(width(), height() - old->height() - kSplitterWidth);
    setWindowTitle(programTitle());
    // The old commander may be running the line that asked for this: it goes later.
    if (old) old->deleteLater();
    commander_ = floating;
    commander_->focusInput();
    docked_ = false;
}

// ---- closing --------------------------------------------------------------------------------

bool MainFrame::askOkCancel(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    commander_);
    box.setObjectName("question");
    return box.exec() == QMessageBox::Ok;
}

int MainFrame::askSaveBeforeExit() {
    SaveBeforeExitDialog dialog(commander_);
    return dialog.ask();
}

// Asks up to three questions in turn: about an open editor, about running Logo code, and about
// unsaved work. A refusal at any of them keeps the program open, and a question whose condition
// does not hold is skipped.
bool MainFrame::mayClose() {
    WorkspaceFrontEnd* frontEnd = workspaceFrontEnd();
    if (frontEnd && frontEnd->editorIsOpen()) {
        // The question is about this editor's text: it comes to the top first.
        if (const auto& editors = TMyFileWindow::openEditors(); !editors.empty()) {
            // Raising alone does not bring back a minimised window, so it is restored first.
            if (editors.front()->isMinimized()) editors.front()->showNormal();
            editors.front()->raise();
            editors.front()->activateWindow();
        }
        commander_->clearReturnFocus();
        if (!askOkCancel(qtText(localise("An Edit session is running")),
                         qtText(localise("Changes in this edit session may be lost.\n\nDo you "
                                         "really want to exit Kestrel?"))))
            return false;
    }
    if (gFlags.logoBusyCount > 0) {
        const QString caption = qtText(localise("Kestrel is not Halted"));
        // While Logo runs and no halt has been requested, this attempt to close fails whatever the
        // answer; Ok only presses Halt. A later attempt finds the halt requested, or Logo already
        // stopped, and can go on from there. After exitCommand the flag is set already, so only
        // the exit question below appears.
        if (!gFlags.haltRequested) {
            if (askOkCancel(caption, qtText(localise("Kestrel does not like exiting while not "
                                                     "halted.\n\nDo you really want to Halt "
                                                     "Kestrel?"))))
                commander_->pressHalt();
            return false;
        }
        if (!askOkCancel(caption,
                         qtText(localise("Kestrel does not like exiting while not "
                                         "halted.\n\nDo you really want to exit Kestrel?"))))
            return false;
    }
    // Without unsaved changes there is nothing left to ask.
    if (!gFlags.workspaceModified) return true;
    switch (askSaveBeforeExit()) {
    case SaveBeforeExitDialog::kDontSave: return true;
    case SaveBeforeExitDialog::kSaveAndExit: {
        // The save runs as if nothing were closing, then the requests come back.
        const bool close = gFlags.closeRequested;
        // All three flags are kept in locals because the code run by the save reads the same
        // globals.
        const auto halt = gFlags.haltRequested;
        const bool closing = gFlags.closing;
        gFlags.closeRequested = false;
        gFlags.haltRequested = 0;
        gFlags.closing = false;
        // False means that no file name was chosen in the dialog. The user has then backed out of
        // leaving, so the old requests are dropped instead of being restored.
        if (!saveWorkspace()) {
            cancelCloseRequest();
            return false;
        }
        gFlags.closeRequested = close;
        gFlags.haltRequested = halt;
        gFlags.closing = closing;
        return true;
    }
    // Any other answer counts as staying in the program, and the pending close request is
    // withdrawn with it.
    default: cancelCloseRequest(); return false;
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // Once the closing is agreed, a further close event passes without repeating the questions.
    if (!closeAgreed_ && !mayClose()) {
        event->ignore();
        return;
    }
    closeAgreed_ = true;
    // Comes before the floating commander is hidden and before onClosed, while the windows still
    // have the geometry the user left them with.
    storePlacement();
    event->accept();
    // A floating commander is a window of its own and would stay on the screen after the frame has
    // gone.
    if (!docked_) commander_->hide();
    if (onClosed) onClosed(exitStatus_);
}

void MainFrame::requestClose() {
    // QWidget::close returns false when closeEvent ignored the event, that is when the user
    // refused; the request must then be cleared so that it does not stay pending.
    if (!close()) cancelCloseRequest();
}

void MainFrame::storePlacement() {
    // A floating commander is stored with its full geometry, a docked one only with its height, as
    // the splitter decides the rest. A minimised window is left out, and so the earlier record
    // stands.
    if (!docked_ && commander_ && !commander_->isMinimized())
        UserSettings::forUser().writePlacement("Commander", commander_->geometry());
    if (docked_ && commander_)
        UserSettings::forUser().writePlacement("Commander", QRect(0, 0, 0, commander_->height()));
    // The frame is stored only with the commander docked, as that is how the constructor builds
    // it, and not in fit mode, where the size comes from the surface.
    if (!isMinimized() && docked_ && !options_.fitMode)
        UserSettings::forUser().writePlacement("Screen", geometry());
}

// Does not close anything itself. It leaves a request in the flags, together with a halt when Logo
// is running, so that the running code can come to an end first.
void MainFrame::exitCommand() {
    if (gFlags.logoBusyCount > 0) gFlags.haltRequested = 1;
    gFlags.closeRequested = true;
}

// ---- the File menu --------------------------------------------------------------------------

QString MainFrame::chooseFile(bool save, const QString& filter, const QString& suffix,
                              const QString& start) {
    QFileDialog dialog(this);
    dialog.setObjectName(save ? "saveFileDialog" : "openFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(filter));
    // Added by Qt to a typed name that has no suffix: "house" becomes "house.lgo" when the suffix
    // is "lgo".
    dialog.setDefaultSuffix(suffix);
    if (!start.isEmpty()) dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// Asks first if there are unsaved changes, then erases everything and forgets the file name, so
// the next Save asks for one.
void MainFrame::newWorkspace() {
    if (gFlags.workspaceModified &&
        !askOkCancel(qtText(localise("You have not saved to disk")),
                     qtText(localise("Executing a new will erase all definitions.\n\nContinue "
                                     "with New?"))))
        return;
    workspaceUnnamed_ = true;
    gFlags.workspaceModified = false;
    runTopLevelLine("erase contents");
    // Cleared a second time because the erase is itself a change to the workspace and must not
    // count as unsaved work.
    gFlags.workspaceModified = false;
    commander_->flushConsole();
}

// Serves both Open, which erases the workspace first, and Load, which merges the file into it. The
// question and the file dialog come before anything is changed, so cancelling either leaves the
// workspace and its file name as they were.
void MainFrame::loadWorkspace(bool replace) {
    const std::string question =
        replace ? localise("This will erase all of your unsaved changes.\n\nContinue with Open?")
                : localise("The file being loaded will be merged into your workspace\nand may "
                           "overwrite your unsaved changes.\n\nContinue with Load?");
    if (gFlags.workspaceModified &&
        !askOkCancel(qtText(localise("You have not saved to disk")), qtText(question)))
        return;
    const QString path = chooseFile(false, logoFilter(), "lgo", "*.lgo");
    if (path.isEmpty()) return;
    workspaceUnnamed_ = false;
    // From now on Save writes to this file, after a Load as well as after an Open.
    workspaceFile_ = path;
    if (replace) {
        gFlags.workspaceModified = false;
        runTopLevelLine("erase contents");
    }
    runWorkspaceFile(path);
}

void MainFrame::runWorkspaceFile(const QString& path) {
    // The count makes the load look like running Logo code to mayClose and exitCommand. It is
    // raised and lowered in pairs, since loads and lines can be nested and a plain flag would be
    // cleared too early.
    ++gFlags.logoBusyCount;
    if (!QFileInfo(path).isReadable()) {
        raiseError(ErrorKind::FileSystemError, makeString(localise("Could not open file")));
        printError();
        // The error has been printed, so the state goes back to running; left as it was, it would
        // still count as pending for whatever runs next.
        setStopState(StopState::Running);
    } else {
        loadFileByPath(path.toStdString());
    }
    --gFlags.logoBusyCount;
    commander_->flushConsole();
}

// Warns that text in an open editor is not part of what gets written, then writes the workspace as
// defined at present. The notice has only one button and does not stop the save.
bool MainFrame::writeWorkspace(const QString& path) {
    WorkspaceFrontEnd* frontEnd = workspaceFrontEnd();
    if (frontEnd && frontEnd->editorIsOpen())
        QMessageBox::information(commander_, qtText(localise("Information")),
                                 qtText(localise("Did you know you have an edit session "
                                                 "running?\n\nAny changes in this edit session "
                                                 "are not being saved.")));
    ++gFlags.logoBusyCount;
    if (!writeWorkspaceFile(codePageText(path))) {
        printError();
        setStopState(StopState::Running);
    }
    --gFlags.logoBusyCount;
    commander_->flushConsole();
    return true;
}

bool MainFrame::saveWorkspace() {
    // Without a name there is nothing to write to, so Save turns into Save As.
    if (workspaceUnnamed_) return saveWorkspaceAs();
    return writeWorkspace(workspaceFile_);
}

bool MainFrame::saveWorkspaceAs() {
    const QString path =
        chooseFile(true, logoFilter(), "lgo", workspaceUnnamed_ ? QString() : workspaceFile_);
    // Cancelling returns before the name is touched, so a workspace that had a file keeps it.
    if (path.isEmpty()) return false;
    workspaceUnnamed_ = false;
    workspaceFile_ = path;
    return writeWorkspace(path);
}

// ---- the Bitmap menu ------------------------------------------------------------------------

void MainFrame::newBitmap() {
    graphics::turtleWorld().surface().clearPicture();
    screen_->viewport()->update();
    // The cleared picture no longer belongs to the earlier file, so the next Save asks for a name
    // and cannot overwrite it.
    bitmapUnnamed_ = true;
}

void MainFrame::loadBitmap() {
    const QString path = chooseFile(false, bitmapFilter(), "bmp", "*.bmp");
    if (path.isEmpty()) return;
    bitmapUnnamed_ = false;
    bitmapFile_ = path;
    const std::filesystem::path file = path.toStdString();
    // The file's name, not its content, decides between the GIF and the bitmap reader; writeBitmap
    // makes the same choice for writing.
    const auto failure =
        graphics::isGifName(file) ? graphics::loadGifFile(file) : graphics::loadBitmapFile(file);
    // The result is empty on success and otherwise holds the code that showImageErrorBox turns
    // into text.
    if (failure) showImageErrorBox(commander_, int(*failure));
}

bool MainFrame::writeBitmap(const QString& path) {
    const std::filesystem::path file = path.toStdString();
    const auto failure = graphics::isGifName(file)
                             ? graphics::saveGifFile(file, 8, graphics::GifFrameOptions{})
                             : graphics::saveBitmapFile(file, 32);
    if (failure) showImageErrorBox(commander_, int(*failure));
    return true;
}

bool MainFrame::saveBitmap() {
    if (bitmapUnnamed_) return saveBitmapAs();
    return writeBitmap(bitmapFile_);
}

bool MainFrame::saveBitmapAs() {
    const QString path =
        chooseFile(true, bitmapFilter(), "bmp", bitmapUnnamed_ ? QString() : bitmapFile_);
    if (path.isEmpty()) return false;
    bitmapUnnamed_ = false;
    bitmapFile_ = path;
    return writeBitmap(path);
}

// ---- the Help menu, focus, select all --------------------------------------------------------

void MainFrame::openDocument(const QString& relativePath) {
    // The path is built from the program's directory, so it does not depend on the current working
    // directory.
    const QString path =
        QString::fromStdString((programDirectory() / relativePath.toStdString()).string());
    // One message serves both cases: the file does not exist, or the desktop could not open it.
    if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(
            commander_, qtText(localise("Error")),
            qtText(formatText(localise("Unable to open file: %t"), {}, {codePageText(path)})));
}

void MainFrame::showHelp(const QString& keyword) {
    if (!HelpWindow::showKeyword(this, keyword))
        QMessageBox::warning(commander_, qtText(localise("Error")),
                             qtText(localise("No help pages were found beside the program.")));
}

// Ctrl+Tab: from the frame to the commander, from the floating commander to the edit
// session (the newest editor) when it is not minimised, from anywhere else to the frame.
void MainFrame::cycleFocus() {
    const std::vector<TMyFileWindow*>& editors = TMyFileWindow::openEditors();
    TMyFileWindow* session = editors.empty() ? nullptr : editors.front();
    // Tells whether the editor took the focus, so the caller can choose another target when there
    // is none or it is minimised.
    const auto focusSession = [session] {
        if (!session || session->isMinimized()) return false;
        session->raise();
        session->activateWindow();
        session->setFocus(Qt::ShortcutFocusReason);
        return true;
    };
    QWidget* active = QApplication::activeWindow();
    if (active == this) {
        if (docked_) return commander_->focusInput();
        // A minimised commander is passed over in favour of the editor; with no editor to go to,
        // the focus stays in the frame.
        if (commander_->isMinimized()) {
            focusSession();
            return;
        }
        commander_->activateWindow();
        commander_->focusInput();
        return;
    }
    // Reached only when the frame is not the active window. If the editor cannot take the focus,
    // control falls through to the frame, so the key still leads somewhere.
    if (!docked_ && active == commander_ && focusSession()) return;
    activateWindow();
    screen_->setFocus(Qt::ShortcutFocusReason);
}

// Works on the two kinds of text widget named here, wherever the focus is in the program; with the
// focus on any other widget nothing happens.
void MainFrame::selectAllInFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == this) return;
    if (auto* line = qobject_cast<QLineEdit*>(focused)) return line->selectAll();
    if (auto* text = qobject_cast<QPlainTextEdit*>(focused)) return text->selectAll();
}

} // namespace kestrel
