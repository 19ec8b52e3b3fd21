// Windows, dialogs and controls built by Logo programs, on Qt Widgets.
//
// A Logo window (`windowcreate`) is a modeless dialog window; a Logo dialog
// (`dialogcreate`) runs modally, its primitive returning only when it closes while the
// event loop, and with it the callbacks of its buttons and scroll bars, keeps running.
// Controls live in a window or dialog (their rectangle in dialog units) or directly on
// the screen window (x and y in turtle coordinates, width and height in pixels). Every
// object is an entry of the one registry (window_registry.h).
//
// Invariants:
// - A widget leaves the screen at once when its entry is deleted, but is destroyed only
//   when the event loop next gets to it: a control may delete itself, or the window it
//   sits in, from inside its own callback.
// - Button and scroll-bar callbacks copy their text into the callback queue before it is
//   drained, and touch their control no more afterwards.
// - This is the desktop program's module: the console mode binds windowless.h instead,
//   and links no window library.
#pragma once

class QWidget;

namespace kestrel::devices {

// Binds the window primitives over the windowless ones, and makes the ready-made boxes
// modal dialogs.
void registerLogoWindowPrimitives();
// Deletes every Logo-built window and puts the console's boxes back (the run's end).
void finishLogoWindows();

// The screen window, where controls made with no Logo window as parent go; null (the
// default) while there is none. The notifier, when given, hears whether the screen
// still holds controls after each change.
void setScreenWindowForControls(QWidget* screen, void (*holdsControlsChanged)(bool) = nullptr);
// True when a control (not a window or dialog) sits directly on the screen window.
bool screenHoldsControls();
// Deletes every entry and its widget (when the main frame closes).
void clearDialogList();

} // namespace kestrel::devices
