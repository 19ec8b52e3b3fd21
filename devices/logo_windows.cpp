#include "devices/logo_windows.h"

#include "core/errors.h"
#include "core/host.h"
#include "core/parser.h"
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "devices/device_errors.h"
#include "devices/dialog_boxes.h"
#include "devices/widget_text.h"
#include "devices/window_registry.h"
#include "prims/events.h"
#include "prims/readers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <string>

namespace kestrel::devices {

namespace {

NodeRef parsedList(const std::string& text) {
    return parseText(text.data(), text.size(), false, PlainString);
}

// ---- the widgets ----------------------------------------------------------------------

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A Logo window or dialog: moves and sizes itself, takes its title and runs its setup
// instructions when it is set up, before it is first shown.
class TMxDialog final : public QDialog {
  public:
    TMxDialog(QWidget* parent, std::string title, std::string setup, Rectangle pixels)
        : QDialog(parent), title_(std::move(title)), setup_(std::move(setup)), rect_(pixels) {}

    void setUp() {
        move(rect_.x, rect_.y);
        resize(rect_.width, rect_.height);
        setWindowTitle(qtText(title_));
        runCallbackNow(CallKind::Callback, setup_);
    }

  private:
    std::string title_;
    std::string setup_;
    Rectangle rect_;
};

class TMyButton final : public QPushButton {
  public:
    TMyButton(const QString& label, QWidget* parent, std::string callback)
        : QPushButton(label, parent), callback_(std::move(callback)) {
        connect(this, &QPushButton::clicked, this, [this] {
            enqueueCallback(CallKind::Callback, callback_);
            drainCallQueue(); // may delete this button: nothing of it is used after
        });
    }

  private:
    std::string callback_;
};

// A scroll bar whose range starts at 0 for the control; offset maps it back to the
// range the program set. Every change of position runs the callback once.
class TMyScrollBar final : public QScrollBar {
  public:
    TMyScrollBar(Qt::Orientation orientation, QWidget* parent, std::string callback)
        : QScrollBar(orientation, parent), callback_(std::move(callback)) {
        setRange(0, 100);
        connect(this, &QScrollBar::valueChanged, this, [this] {
            if (!settingQuietly_) runCallback();
        });
    }

    void setLogoRange(std::int32_t low, std::int32_t high, std::int32_t position) {
        offset_ = low < 0 ? low : 0;
        settingQuietly_ = true;
        setRange(static_cast<int>(std::int64_t{low} - offset_),
                 static_cast<int>(std::int64_t{high} - offset_));
        setValue(static_cast<int>(std::int64_t{position} - offset_));
        settingQuietly_ = false;
        runCallback();
    }

    std::int32_t logoPosition() const { return static_cast<std::int32_t>(value() + offset_); }

  private:
    void runCallback() {
        enqueueCallback(CallKind::NoYieldCallback, callback_);
        drainCallQueue(); // may delete this scroll bar: nothing of it is used after
    }

    std::string callback_;
    std::int32_t offset_ = 0;
    bool settingQuietly_ = false;
};

using TMyStatic = QLabel;
using TMyListBox = QListWidget;
using TMxComboBox = QComboBox;
using TMyRadioButton = QRadioButton;
using TMyCheckBox = QCheckBox;

// A group box; its radio buttons are exclusive among themselves only.
class TMyGroupBox final : public QGroupBox {
  public:
    explicit TMyGroupBox(QWidget* parent) : QGroupBox(parent), members_(this) {}
    QButtonGroup& members() { return members_; }

  private:
    QButtonGroup members_;
};

// ---- the registry and the screen ------------------------------------------------------

WindowRegistry gRegistry;
QPointer<QWidget> gScreenWindow;
void (*gHoldsControlsChanged)(bool) = nullptr;
std::size_t gControlsOnScreen = 0;

bool isWindowKind(WindowKind kind) {
    return kind == WindowKind::Window || kind == WindowKind::Dialog;
}

void screenControlsChanged(std::size_t before) {
    if (gHoldsControlsChanged && (before == 0) != (gControlsOnScreen == 0))
        gHoldsControlsChanged(gControlsOnScreen != 0);
}

bool displayReady() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    reportErrorAndStop(localise("Windows"),
                       localise("Logo-built windows and controls need the desktop program"));
    return false;
}

NodeRef doesNotExist(const std::string& name) {
    return raiseError(ErrorKind::DoesNotExist, makeString(name));
}

// The entry of that name and kind, or the error "Does not exist".
WindowEntry* entryOf(NodeRef input, WindowKind kind) {
    if (!displayReady()) return nullptr;
    const std::string name = formatToText(input);
    if (throwingNow()) return nullptr;
    WindowEntry* entry = gRegistry.find(name, kind);
    if (!entry) doesNotExist(name);
    return entry;
}

// Guarded: reading a later input may run the error action's instructions, which may
// delete the object.
template <typename Widget> QPointer<Widget> widgetOf(NodeRef input, WindowKind kind) {
    WindowEntry* entry = entryOf(input, kind);
    return entry ? static_cast<Widget*>(entry->object.data()) : nullptr;
}

// Hides the widget now and destroys it when the loop next runs (see the header).
void letGo(WindowEntry& entry) {
    if (!entry.parent && !isWindowKind(entry.kind)) --gControlsOnScreen;
    QWidget* widget = entry.object.data();
    if (!widget) return;
    if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject(); // ends a modal run
    widget->hide();
    widget->deleteLater();
}

void removeEntry(WindowEntry* entry) {
    const std::size_t before = gControlsOnScreen;
    gRegistry.remove(entry, letGo);
    screenControlsChanged(before);
}

// ---- reading the inputs ---------------------------------------------------------------

std::optional<Rectangle> readRectangle(NodeRef inputs, int first) {
    Rectangle r;
    std::optional<std::int32_t> value = readInteger(inputAt(inputs, first));
    if (!value) return std::nullopt;
    r.x = *value;
    if (!(value = readInteger(inputAt(inputs, first + 1)))) return std::nullopt;
    r.y = *value;
    if (!(value = readNonNegativeInteger(inputAt(inputs, first + 2)))) return std::nullopt;
    r.width = *value;
    if (!(value = readNonNegativeInteger(inputAt(inputs, first + 3)))) return std::nullopt;
    r.height = *value;
    return r;
}

std::optional<std::string> readText(NodeRef input) {
    std::string text = formatToText(input);
    if (throwingNow()) return std::nullopt;
    return text;
}

// A name for a new object must be one no entry uses yet; asked once every input is read.
bool isNewName(const std::string& name) {
    if (!gRegistry.contains(name)) return true;
    raiseError(ErrorKind::AlreadyExists, makeString(name));
    return false;
}

// ---- placing ---------------------------------------------------------------------------

// Dialog units to pixels through the base units of the dialog font: the average width
// of the Latin letters and the line height.
Rectangle fromDialogUnits(Rectangle units) {
    const QFontMetrics metrics(QApplication::font());
    const int horizontal = (metrics.horizontalAdvance(QStringLiteral(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                26 +
                            1) /
                           2;
    const int vertical = metrics.height();
    auto scale = [](int value, int base, int unitsPerBase) {
        return static_cast<int>(std::int64_t{value} * base / unitsPerBase);
    };
    return {scale(units.x, horizontal, 4), scale(units.y, vertical, 8),
            scale(units.width, horizontal, 4), scale(units.height, vertical, 8)};
}

// Turtle coordinates to the screen window's client pixels.
Rectangle fromTurtleCoordinates(Rectangle turtle) {
    const ScreenView view = currentScreenView();
    return {static_cast<int>(turtle.x + view.originX - view.scrollX),
            static_cast<int>(view.originY - turtle.y - view.scrollY), turtle.width, turtle.height};
}

// Where a control goes: the window or dialog the parent names, else the screen window.
struct Placement {
    QWidget* widget = nullptr;
    WindowEntry* entry = nullptr; // null: on the screen window
    Rectangle pixels;
};

std::optional<Placement> placeControl(const std::string& parentName, Rectangle rect) {
    WindowEntry* parent = gRegistry.find(parentName);
    if (parent && isWindowKind(parent->kind) && parent->object)
        return Placement{parent->object.data(), parent, fromDialogUnits(rect)};
    if (!gScreenWindow) {
        reportErrorAndStop(localise("Windows"),
                           localise("There is no screen window to hold the control"));
        return std::nullopt;
    }
    return Placement{gScreenWindow.data(), nullptr, fromTurtleCoordinates(rect)};
}

// 4. Shows the new control and adds its entry. It appears when the program next lets
// messages run: pumping here would repaint the whole window once per control made.
void addControl(std::string name, WindowKind kind, const Placement& place, QWidget* control) {
    control->setGeometry(place.pixels.x, place.pixels.y, place.pixels.width, place.pixels.height);
    control->show();
    const std::size_t before = gControlsOnScreen;
    gRegistry.add(std::move(name), kind, place.entry, control);
    if (!place.entry) {
        ++gControlsOnScreen;
        screenControlsChanged(before);
    }
}

// ---- windows and dialogs --------------------------------------------------------------

// 1.-3. Reads the inputs, makes the window and adds its entry; null when a throw began.
TMxDialog* createWindow(NodeRef inputs, WindowKind kind) {
    if (!displayReady()) return nullptr;
    std::optional<std::string> parentName = readText(inputAt(inputs, 0));
    if (!parentName) return nullptr;
    std::optional<std::string> name = readText(inputAt(inputs, 1));
    if (!name) return nullptr;
    std::optional<std::string> title = readText(inputAt(inputs, 2));
    if (!title) return nullptr;
    std::optional<Rectangle> rect = readRectangle(inputs, 3);
    if (!rect) return nullptr;
    std::optional<std::string> setup = readText(inputAt(inputs, 7));
    if (!setup || !isNewName(*name)) return nullptr;
    WindowEntry* parent = gRegistry.find(*parentName, WindowKind::Window);
    QWidget* owner = parent && parent->object ? parent->object.data() : gScreenWindow.data();
    auto* window =
        new TMxDialog(owner, std::move(*title), std::move(*setup), fromDialogUnits(*rect));
    gRegistry.add(std::move(*name), kind, parent, window);
    return window;
}

// True when the window has not been deleted (by its own setup, say).
bool stillRegistered(const std::string& name, WindowKind kind, const QPointer<TMxDialog>& window) {
    const WindowEntry* entry = gRegistry.find(name, kind);
    return window && entry && entry->object == window.data();
}

NodeRef primWindowcreate(NodeRef inputs) {
    TMxDialog* window = createWindow(inputs, WindowKind::Window);
    if (!window) return gUnbound;
    QPointer<TMxDialog> guard = window;
    const std::string name = formatToText(inputAt(inputs, 1));
    window->setUp();
    // The setup may have deleted the window already.
    if (stillRegistered(name, WindowKind::Window, guard)) window->show();
    host().pumpMessages();
    return gUnbound;
}

NodeRef primDialogcreate(NodeRef inputs) {
    TMxDialog* dialog = createWindow(inputs, WindowKind::Dialog);
    if (!dialog) return gUnbound;
    QPointer<TMxDialog> guard = dialog;
    dialog->setUp();
    // The setup may already have deleted it; the entry stays after the dialog closes.
    if (stillRegistered(formatToText(inputAt(inputs, 1)), WindowKind::Dialog, guard))
        dialog->exec();
    return gUnbound;
}

// A name that names no window removes everything made on the screen window.
NodeRef primWindowdelete(NodeRef inputs) {
    if (!displayReady()) return gUnbound;
    std::optional<std::string> name = readText(inputAt(inputs, 0));
    if (!name) return gUnbound;
    if (WindowEntry* window = gRegistry.find(*name, WindowKind::Window)) {
        removeEntry(window);
        return gUnbound;
    }
    for (WindowEntry* entry : gRegistry.topLevel())
        removeEntry(entry);
    return gUnbound;
}

template <WindowKind kind> NodeRef primDelete(NodeRef inputs) {
    if (WindowEntry* entry = entryOf(inputAt(inputs, 0), kind)) removeEntry(entry);
    return gUnbound;
}

template <WindowKind kind> NodeRef primEnable(NodeRef inputs) {
    QPointer<QWidget> widget = widgetOf<QWidget>(inputAt(inputs, 0), kind);
    if (!widget) return gUnbound;
    std::optional<bool> enabled = readBoolean(inputAt(inputs, 1));
    if (enabled && widget) widget->setEnabled(*enabled);
    return gUnbound;
}

// ---- controls -------------------------------------------------------------------------

// The inputs every control starts with: parent, name, an optional label, the rectangle.
struct ControlInputs {
    std::string name;
    std::string label;
    Placement place;
};

std::optional<ControlInputs> readControl(NodeRef inputs, bool hasLabel) {
    if (!displayReady()) return std::nullopt;
    std::optional<std::string> parentName = readText(inputAt(inputs, 0));
    if (!parentName) return std::nullopt;
    std::optional<std::string> name = readText(inputAt(inputs, 1));
    if (!name) return std::nullopt;
    std::string label;
    if (hasLabel) {
        std::optional<std::string> text = readText(inputAt(inputs, 2));
        if (!text) return std::nullopt;
        label = std::move(*text);
    }
    std::optional<Rectangle> rect = readRectangle(inputs, hasLabel ? 3 : 2);
    if (!rect || !isNewName(*name)) return std::nullopt;
    std::optional<Placement> place = placeControl(*parentName, *rect);
    if (!place) return std::nullopt;
    return ControlInputs{std::move(*name), std::move(label), *place};
}

NodeRef primStaticcreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, true);
    if (!control) return gUnbound;
    auto* label = new TMyStatic(qtText(control->label), control->place.widget);
    addControl(std::move(control->name), WindowKind::Static, control->place, label);
    return gUnbound;
}

NodeRef primStaticupdate(NodeRef inputs) {
    auto label = widgetOf<TMyStatic>(inputAt(inputs, 0), WindowKind::Static);
    if (!label) return gUnbound;
    std::optional<std::string> text = readText(inputAt(inputs, 1));
    if (text) label->setText(qtText(*text));
    return gUnbound;
}

NodeRef primButtoncreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, true);
    if (!control) return gUnbound;
    std::optional<std::string> callback = readText(inputAt(inputs, 7));
    if (!callback) return gUnbound;
    auto* button =
        new TMyButton(qtText(control->label), control->place.widget, std::move(*callback));
    addControl(std::move(control->name), WindowKind::Button, control->place, button);
    return gUnbound;
}

NodeRef primButtonupdate(NodeRef inputs) {
    auto button = widgetOf<TMyButton>(inputAt(inputs, 0), WindowKind::Button);
    if (!button) return gUnbound;
    std::optional<std::string> text = readText(inputAt(inputs, 1));
    if (text) button->setText(qtText(*text));
    return gUnbound;
}

// ---- list boxes and combo boxes -------------------------------------------------------

// Items are kept sorted, letter case ignored, as the platform's list boxes keep them.
template <typename Count, typename At> int sortedPosition(const QString& text, Count count, At at) {
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (QString::compare(at(middle), text, Qt::CaseInsensitive) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

NodeRef primListboxcreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, false);
    if (!control) return gUnbound;
    auto* list = new TMyListBox(control->place.widget);
    addControl(std::move(control->name), WindowKind::ListBox, control->place, list);
    return gUnbound;
}

void selectFirst(TMyListBox& list) {
    if (list.count() > 0) list.setCurrentRow(0);
}

NodeRef primListboxaddstring(NodeRef inputs) {
    auto list = widgetOf<TMyListBox>(inputAt(inputs, 0), WindowKind::ListBox);
    if (!list) return gUnbound;
    std::optional<std::string> text = readText(inputAt(inputs, 1));
    if (!text) return gUnbound;
    const QString item = qtText(*text);
    list->insertItem(sortedPosition(
                         item, [list] { return list->count(); },
                         [list](int row) { return list->item(row)->text(); }),
                     item);
    selectFirst(*list);
    return gUnbound;
}

NodeRef primListboxdeletestring(NodeRef inputs) {
    auto list = widgetOf<TMyListBox>(inputAt(inputs, 0), WindowKind::ListBox);
    if (!list) return gUnbound;
    std::optional<std::int32_t> index = readNonNegativeInteger(inputAt(inputs, 1));
    if (!index || !list) return gUnbound;
    if (*index < list->count()) delete list->takeItem(*index);
    selectFirst(*list);
    return gUnbound;
}

NodeRef primListboxgetselect(NodeRef inputs) {
    auto list = widgetOf<TMyListBox>(inputAt(inputs, 0), WindowKind::ListBox);
    if (!list) return gUnbound;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return kNil;
    return parsedList(logoText(selected.first()->text()));
}

NodeRef primComboboxcreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, false);
    if (!control) return gUnbound;
    auto* combo = new TMxComboBox(control->place.widget);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    addControl(std::move(control->name), WindowKind::ComboBox, control->place, combo);
    // The height given is that of the box with its list dropped down: the edit line keeps
    // its own height, and the list shows as many items as fit in the rest.
    const int lineHeight = combo->sizeHint().height();
    combo->resize(combo->width(), lineHeight);
    combo->setMaxVisibleItems(std::max(1, (control->place.pixels.height - lineHeight) /
                                              std::max(1, combo->fontMetrics().height())));
    return gUnbound;
}

NodeRef primComboboxaddstring(NodeRef inputs) {
    auto combo = widgetOf<TMxComboBox>(inputAt(inputs, 0), WindowKind::ComboBox);
    if (!combo) return gUnbound;
    std::optional<std::string> text = readText(inputAt(inputs, 1));
    if (!text) return gUnbound;
    const QString item = qtText(*text);
    combo->insertItem(sortedPosition(
                          item, [combo] { return combo->count(); },
                          [combo](int row) { return combo->itemText(row); }),
                      item);
    combo->setCurrentIndex(0);
    return gUnbound;
}

NodeRef primComboboxdeletestring(NodeRef inputs) {
    auto combo = widgetOf<TMxComboBox>(inputAt(inputs, 0), WindowKind::ComboBox);
    if (!combo) return gUnbound;
    std::optional<std::int32_t> index = readNonNegativeInteger(inputAt(inputs, 1));
    if (!index || !combo) return gUnbound;
    if (*index < combo->count()) combo->removeItem(*index);
    if (combo->count() > 0) combo->setCurrentIndex(0);
    return gUnbound;
}

NodeRef primComboboxgettext(NodeRef inputs) {
    auto combo = widgetOf<TMxComboBox>(inputAt(inputs, 0), WindowKind::ComboBox);
    if (!combo) return gUnbound;
    return parsedList(logoText(combo->currentText()));
}

NodeRef primComboboxsettext(NodeRef inputs) {
    auto combo = widgetOf<TMxComboBox>(inputAt(inputs, 0), WindowKind::ComboBox);
    if (!combo) return gUnbound;
    std::optional<std::string> text = readText(inputAt(inputs, 1));
    if (text) combo->setEditText(qtText(*text));
    return gUnbound;
}

// ---- scroll bars ----------------------------------------------------------------------

NodeRef primScrollbarcreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, false);
    if (!control) return gUnbound;
    std::optional<std::string> callback = readText(inputAt(inputs, 6));
    if (!callback) return gUnbound;
    const Rectangle& pixels = control->place.pixels;
    const Qt::Orientation orientation =
        pixels.width > pixels.height ? Qt::Horizontal : Qt::Vertical;
    auto* bar = new TMyScrollBar(orientation, control->place.widget, std::move(*callback));
    addControl(std::move(control->name), WindowKind::ScrollBar, control->place, bar);
    return gUnbound;
}

NodeRef primScrollbarset(NodeRef inputs) {
    QPointer<TMyScrollBar> bar = widgetOf<TMyScrollBar>(inputAt(inputs, 0), WindowKind::ScrollBar);
    if (!bar) return gUnbound;
    std::optional<std::int32_t> low = readInteger(inputAt(inputs, 1));
    if (!low) return gUnbound;
    std::optional<std::int32_t> high = readInteger(inputAt(inputs, 2));
    if (!high) return gUnbound;
    std::optional<std::int32_t> position = readInteger(inputAt(inputs, 3));
    if (!position) return gUnbound;
    // A high below low is reported, and the range is set all the same (it becomes empty).
    if (*high < *low) raiseError(ErrorKind::BadInputRecoverable, inputAt(inputs, 2));
    if (bar) bar->setLogoRange(*low, *high, *position);
    return gUnbound;
}

NodeRef primScrollbarget(NodeRef inputs) {
    auto bar = widgetOf<TMyScrollBar>(inputAt(inputs, 0), WindowKind::ScrollBar);
    if (!bar) return gUnbound;
    return makeInteger(bar->logoPosition());
}

// ---- group boxes, radio buttons and check boxes ---------------------------------------

NodeRef primGroupboxcreate(NodeRef inputs) {
    std::optional<ControlInputs> control = readControl(inputs, false);
    if (!control) return gUnbound;
    auto* group = new TMyGroupBox(control->place.widget);
    addControl(std::move(control->name), WindowKind::GroupBox, control->place, group);
    return gUnbound;
}

// parent group name label x y width height: once every input is read, the group must exist
// before the name is new. Radio buttons are exclusive among the members of their group.
template <typename Button> void createGroupMember(NodeRef inputs, WindowKind kind, bool exclusive) {
    if (!displayReady()) return;
    std::optional<std::string> parentName = readText(inputAt(inputs, 0));
    if (!parentName) return;
    std::optional<std::string> groupName = readText(inputAt(inputs, 1));
    if (!groupName) return;
    std::optional<std::string> name = readText(inputAt(inputs, 2));
    if (!name) return;
    std::optional<std::string> label = readText(inputAt(inputs, 3));
    if (!label) return;
    std::optional<Rectangle> rect = readRectangle(inputs, 4);
    if (!rect) return;
    WindowEntry* groupEntry = gRegistry.find(*groupName, WindowKind::GroupBox);
    if (!groupEntry || !groupEntry->object) {
        doesNotExist(*groupName);
        return;
    }
    if (!isNewName(*name)) return;
    auto* group = static_cast<TMyGroupBox*>(groupEntry->object.data());
    std::optional<Placement> place = placeControl(*parentName, *rect);
    if (!place) return;
    auto* button = new Button(qtText(*label), place->widget);
    if (exclusive) group->members().addButton(button);
    addControl(std::move(*name), kind, *place, button);
}

NodeRef primRadiobuttoncreate(NodeRef inputs) {
    createGroupMember<TMyRadioButton>(inputs, WindowKind::RadioButton, true);
    return gUnbound;
}

NodeRef primCheckboxcreate(NodeRef inputs) {
    createGroupMember<TMyCheckBox>(inputs, WindowKind::CheckBox, false);
    return gUnbound;
}

template <WindowKind kind> NodeRef primCheckedGet(NodeRef inputs) {
    auto button = widgetOf<QAbstractButton>(inputAt(inputs, 0), kind);
    if (!button) return gUnbound;
    return truthWord(button->isChecked());
}

template <WindowKind kind> NodeRef primCheckedSet(NodeRef inputs) {
    auto button = widgetOf<QAbstractButton>(inputAt(inputs, 0), kind);
    if (!button) return gUnbound;
    std::optional<bool> on = readBoolean(inputAt(inputs, 1));
    if (!on || !button) return gUnbound;
    // An exclusive group keeps one button on; turning it off is the program's right.
    QButtonGroup* group = button->group();
    if (group && !*on) group->setExclusive(false);
    button->setChecked(*on);
    if (group && !*on) group->setExclusive(true);
    return gUnbound;
}

// ---- debugwindows ---------------------------------------------------------------------

void writeTree(const WindowEntry& entry, int depth) {
    std::string line = depth == 0 ? std::string() : "  " + std::string(depth - 1, ' ');
    line += localise(kindText(entry.kind));
    line += ' ';
    line += entry.name;
    line += '\n';
    host().writeCommander(line);
    for (const WindowEntry* child : entry.children)
        writeTree(*child, depth + 1);
}

NodeRef primDebugwindows(NodeRef inputs) {
    if (inputs == kNil) {
        for (const WindowEntry* entry : gRegistry.topLevel())
            writeTree(*entry, 0);
        return gUnbound;
    }
    std::optional<std::string> name = readText(inputAt(inputs, 0));
    if (!name) return gUnbound;
    const WindowEntry* entry = gRegistry.find(*name);
    if (!entry) return doesNotExist(*name);
    writeTree(*entry, 0);
    return gUnbound;
}

} // namespace

void setScreenWindowForControls(QWidget* screen, void (*holdsControlsChanged)(bool)) {
    gScreenWindow = screen;
    gHoldsControlsChanged = holdsControlsChanged;
}

bool screenHoldsControls() {
    return gControlsOnScreen != 0;
}

void clearDialogList() {
    for (WindowEntry* entry : gRegistry.topLevel())
        removeEntry(entry);
}

void finishLogoWindows() {
    clearDialogList();
    useDialogBoxes(false);
}

void registerLogoWindowPrimitives() {
    useDialogBoxes(true);
    bindPrimitive("windowcreate", primWindowcreate);
    bindPrimitive("dialogcreate", primDialogcreate);
    bindPrimitive("windowenable", primEnable<WindowKind::Window>);
    bindPrimitive("dialogenable", primEnable<WindowKind::Dialog>);
    bindPrimitive("windowdelete", primWindowdelete);
    bindPrimitive("dialogdelete", primDelete<WindowKind::Dialog>);
    bindPrimitive("staticcreate", primStaticcreate);
    bindPrimitive("staticupdate", primStaticupdate);
    bindPrimitive("staticdelete", primDelete<WindowKind::Static>);
    bindPrimitive("listboxcreate", primListboxcreate);
    bindPrimitive("listboxaddstring", primListboxaddstring);
    bindPrimitive("listboxdeletestring", primListboxdeletestring);
    bindPrimitive("listboxgetselect", primListboxgetselect);
    bindPrimitive("listboxenable", primEnable<WindowKind::ListBox>);
    bindPrimitive("listboxdelete", primDelete<WindowKind::ListBox>);
    bindPrimitive("comboboxcreate", primComboboxcreate);
    bindPrimitive("comboboxaddstring", primComboboxaddstring);
    bindPrimitive("comboboxdeletestring", primComboboxdeletestring);
    bindPrimitive("comboboxgettext", primComboboxgettext);
    bindPrimitive("comboboxsettext", primComboboxsettext);
    bindPrimitive("comboboxenable", primEnable<WindowKind::ComboBox>);
    bindPrimitive("comboboxdelete", primDelete<WindowKind::ComboBox>);
    bindPrimitive("buttoncreate", primButtoncreate);
    bindPrimitive("buttonupdate", primButtonupdate);
    bindPrimitive("buttonenable", primEnable<WindowKind::Button>);
    bindPrimitive("buttondelete", primDelete<WindowKind::Button>);
    bindPrimitive("scrollbarcreate", primScrollbarcreate);
    bindPrimitive("scrollbarset", primScrollbarset);
    bindPrimitive("scrollbarget", primScrollbarget);
    bindPrimitive("scrollbarenable", primEnable<WindowKind::ScrollBar>);
    bindPrimitive("scrollbardelete", primDelete<WindowKind::ScrollBar>);
    bindPrimitive("groupboxcreate", primGroupboxcreate);
    bindPrimitive("groupboxdelete", primDelete<WindowKind::GroupBox>);
    bindPrimitive("radiobuttoncreate", primRadiobuttoncreate);
    bindPrimitive("radiobuttonget", primCheckedGet<WindowKind::RadioButton>);
    bindPrimitive("radiobuttonset", primCheckedSet<WindowKind::RadioButton>);
    bindPrimitive("radiobuttonenable", primEnable<WindowKind::RadioButton>);
    bindPrimitive("radiobuttondelete", primDelete<WindowKind::RadioButton>);
    bindPrimitive("checkboxcreate", primCheckboxcreate);
    bindPrimitive("checkboxget", primCheckedGet<WindowKind::CheckBox>);
    bindPrimitive("checkboxset", primCheckedSet<WindowKind::CheckBox>);
    bindPrimitive("checkboxenable", primEnable<WindowKind::CheckBox>);
    bindPrimitive("checkboxdelete", primDelete<WindowKind::CheckBox>);
    bindPrimitive("debugwindows", primDebugwindows);
}

} // namespace kestrel::devices
