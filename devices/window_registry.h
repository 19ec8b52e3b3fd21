// The registry of the windows, dialogs and controls that Logo programs build.
//
// Every object is known by one Logo name, unique across all kinds and compared exactly
// (letter case counts). An entry records the kind, the entry it was made in (none for an
// object made on the screen window, or a window or dialog at top level) and the widget.
//
// Invariants:
// - Entries keep the order they were made in; a parent's children list keeps it too.
// - Removing an entry removes everything made inside it, at any depth, children first;
//   the visitor sees each entry just before it goes, so the widget can be let go.
// - Lookup by name is a hash lookup, so a window with thousands of controls costs no scan.
// - The widget pointer is guarded: a widget that Qt destroyed on its own reads as null.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrel::devices {

enum class WindowKind : std::int32_t {
    Window = 1,
    Static = 2,
    ListBox = 3,
    ComboBox = 4,
    Button = 5,
    ScrollBar = 6,
    GroupBox = 7,
    RadioButton = 8,
    CheckBox = 9,
    Dialog = 10,
};

// The text `debugwindows` shows for the kind (the English key; localise it).
const char* kindText(WindowKind kind);

struct WindowEntry {
    std::string name;
    WindowKind kind = WindowKind::Window;
    WindowEntry* parent = nullptr; // null: made on the screen window or at top level
    QPointer<QWidget> object;
    std::vector<WindowEntry*> children;
};

class WindowRegistry {
  public:
    WindowEntry* find(const std::string& name);
    // The entry only when it has this kind.
    WindowEntry* find(const std::string& name, WindowKind kind);
    bool contains(const std::string& name) { return find(name) != nullptr; }
    // The name must be new.
    WindowEntry& add(std::string name, WindowKind kind, WindowEntry* parent, QWidget* object);

    // Removes the entry and everything made inside it, children first, calling
    // visit(entry) for each just before it is removed.
    template <typename Visit> void remove(WindowEntry* entry, Visit visit) {
        removeTree(entry, visit);
        unlinkFromParent(entry);
        unlink(entry);
    }

    // The entries with no parent, oldest first.
    std::vector<WindowEntry*> topLevel();
    std::size_t size() const { return byName_.size(); }

  private:
    template <typename Visit> void removeTree(WindowEntry* entry, Visit& visit);
    void unlinkFromParent(WindowEntry* entry);
    void unlink(WindowEntry* entry);

    std::list<WindowEntry> entries_;
    std::unordered_map<std::string, std::list<WindowEntry>::iterator> byName_;
};

// Visits the entry's descendants, children first, and unlinks them, then visits the entry
// itself. The children's list goes with their parent, so no child is taken out of it
// one by one.
template <typename Visit> void WindowRegistry::removeTree(WindowEntry* entry, Visit& visit) {
    for (WindowEntry* child : entry->children) {
        removeTree(child, visit);
        unlink(child);
    }
    entry->children.clear();
    visit(*entry);
}

} // namespace kestrel::devices
