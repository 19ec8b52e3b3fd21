#include "devices/window_registry.h"

#include <algorithm>

namespace kestrel::devices {

namespace {

struct KindText {
    WindowKind kind;
    const char* text;
};

// In the order of the kinds' numbers.
constexpr KindText kKindTexts[] = {
    {WindowKind::Window, "Window"},     {WindowKind::Static, "Static"},
    {WindowKind::ListBox, "ListBox"},   {WindowKind::ComboBox, "ComboBox"},
    {WindowKind::Button, "Button"},     {WindowKind::ScrollBar, "ScrollBar"},
    {WindowKind::GroupBox, "GroupBox"}, {WindowKind::RadioButton, "RadioButton"},
    {WindowKind::CheckBox, "CheckBox"}, {WindowKind::Dialog, "Dialog"},
};

} // namespace

const char* kindText(WindowKind kind) {
    return kKindTexts[static_cast<int>(kind) - 1].text;
}

WindowEntry* WindowRegistry::find(const std::string& name) {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : &*found->second;
}

WindowEntry* WindowRegistry::find(const std::string& name, WindowKind kind) {
    WindowEntry* entry = find(name);
    return entry && entry->kind == kind ? entry : nullptr;
}

WindowEntry& WindowRegistry::add(std::string name, WindowKind kind, WindowEntry* parent,
                                 QWidget* object) {
    entries_.push_back(WindowEntry{std::move(name), kind, parent, object, {}});
    auto placed = std::prev(entries_.end());
    byName_.emplace(placed->name, placed);
    if (parent) parent->children.push_back(&*placed);
    return *placed;
}

std::vector<WindowEntry*> WindowRegistry::topLevel() {
    std::vector<WindowEntry*> top;
    for (WindowEntry& entry : entries_)
        if (!entry.parent) top.push_back(&entry);
    return top;
}

void WindowRegistry::unlinkFromParent(WindowEntry* entry) {
    if (WindowEntry* parent = entry->parent) {
        std::vector<WindowEntry*>& siblings = parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), entry));
    }
}

void WindowRegistry::unlink(WindowEntry* entry) {
    auto found = byName_.find(entry->name);
    entries_.erase(found->second);
    byName_.erase(found);
}

} // namespace kestrel::devices
