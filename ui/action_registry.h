// Every command of the main window, registered once under its command number.
//
// Menus, shortcuts and tests find an action by its id; the action's text is already
// localised when it is registered. A command registered twice is a programming error
// and keeps the first registration. Later windows (editors, Logo-built windows) add
// their commands here too, so a shortcut never has two owners.
#pragma once

#include <QAction>
#include <QHash>
#include <QObject>

#include <functional>

namespace kestrel {

enum class Command : int {
    FileNew = 24331,
    FileLoad = 32783,
    FileOpen = 24332,
    FileSave = 24333,
    FileSaveAs = 24334,
    FileEdit = 32781,
    FileErase = 32782,
    FileExit = 24310,
    BitmapNew = 32813,
    BitmapLoad = 32816,
    BitmapSave = 32814,
    BitmapSaveAs = 32815,
    BitmapPrint = 32817,
    BitmapPrinterSetup = 32818,
    BitmapPrintPreview = 32890, // a number of our own: the preview has no item of its own there
    BitmapActiveArea = 32819,
    SetPenSize = 32826,
    SetLabelFont = 32821,
    SetCommanderFont = 32822,
    SetPenColour = 32823,
    SetFloodColour = 32824,
    SetScreenColour = 32825,
    ZoomIn = 32831,
    ZoomOut = 32832,
    ZoomNormal = 32833,
    HelpIndex = 32801,
    HelpToEnglish = 32811,
    HelpFromEnglish = 32812,
    HelpTutorial = 32807,
    HelpDemo = 32808,
    HelpExamples = 32809,
    HelpReleaseNotes = 32810,
    HelpAbout = 32802,
    HelpAboutSecond = 32803,
    CycleFocus = 32772,
    SelectAll = 32846,
    Edall = 32871,
};

class ActionRegistry {
  public:
    explicit ActionRegistry(QObject* owner) : owner_(owner) {}

    QAction* add(Command id, const QString& text, std::function<void()> run);
    // Null when the command was never registered.
    QAction* action(Command id) const { return actions_.value(int(id), nullptr); }
    void trigger(Command id) const;

  private:
    QObject* owner_;
    QHash<int, QAction*> actions_;
};

} // namespace kestrel
