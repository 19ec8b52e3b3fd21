/*
 * Makes the owner the parent and signal context of each action and keys it by number; trigger does
 * nothing for a command that is missing or disabled.
 */
#include "ui/action_registry.h"

namespace kestrel {

QAction* ActionRegistry::add(Command id, const QString& text, std::function<void()> run) {
    if (QAction* existing = action(id)) return existing;
    auto* created = new QAction(text, owner_);
    created->setData(int(id));
    QObject::connect(created, &QAction::triggered, owner_, [run = std::move(run)] { run(); });
    actions_.insert(int(id), created);
    return created;
}

void ActionRegistry::trigger(Command id) const {
    if (QAction* found = action(id); found && found->isEnabled()) found->trigger();
}

} // namespace kestrel
