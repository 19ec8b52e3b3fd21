// Equality and case setting shared by the comparison and the list-search primitives.
//
// Words compare through compareWords (numbers numerically, other words as text); lists
// compare element by element and must end together; an array equals only itself. The
// case rule comes from the variable caseignoredp: unset means case is ignored.
#pragma once

#include "core/node.h"

namespace kestrel {

// True unless caseignoredp holds a value other than the word true (in either form).
bool caseIgnored();

// Structural equality of two values with the given case rule.
bool valuesEqual(NodeRef a, NodeRef b, bool ignoreCase);

// Structural equality with the current case rule.
inline bool valuesEqual(NodeRef a, NodeRef b) {
    return valuesEqual(a, b, caseIgnored());
}

} // namespace kestrel
