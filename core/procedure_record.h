// User procedure records: a list of the procedure text ([formals] line ...), the source
// lines, and Integer nodes with the minimum, default and maximum input counts (maximum
// -1: no limit). Formal names are interned once when the record is made, since they are
// looked up at every call.
#pragma once

#include "core/node.h"

namespace kestrel {

// Makes a user procedure record from a procedure text ([formals] line ...), or Unbound
// when the formals are malformed (the error is raised).
NodeRef procedureFromText(NodeRef text, NodeRef sourceLines);

} // namespace kestrel
