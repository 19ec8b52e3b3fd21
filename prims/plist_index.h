// A lookup index for long property lists.
//
// A property list stays the flat list [name1 value1 name2 value2 ...] that the user sees;
// for a long one whose names are all plain words (texts or case words without protected
// characters, no numbers) an index maps each name, in the form the case rule compares,
// to the first pair that holds it, so that `gprop` and `pprop` need not walk the list.
// The index holds the list it was made for, so that list can never be freed and another
// take its place unnoticed: a list other than the symbol's own means the index is stale.
#pragma once

#include "core/node.h"

#include <optional>

namespace kestrel {

// The pair of `plist`, the property list of `symbol`, whose name is `property`, or the
// empty list when none is; nothing when the index cannot answer and the caller must walk
// the list.
std::optional<NodeRef> indexedProperty(NodeRef symbol, NodeRef plist, NodeRef property,
                                       bool ignoreCase);
// `pprop` put a new pair in front of oldPlist, making newPlist.
void notePropertyAdded(NodeRef symbol, NodeRef oldPlist, NodeRef newPlist);
// Some pair was taken out of the symbol's property list.
void notePropertyRemoved(NodeRef symbol);

} // namespace kestrel
