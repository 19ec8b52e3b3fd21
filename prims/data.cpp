// The data primitives: words, lists, arrays and property lists. Each family lives in its
// own file (data_select, data_build, data_query, data_chars, data_change, plists); this
// file binds them all and holds the helpers they share.
#include "prims/data_support.h"
#include "prims/primitives.h"

namespace kestrel {

bool isEmptyWord(NodeRef v) {
    if (v == gEmptyWord) return true;
    std::uint16_t type = nodeType(v);
    if (type == CaseWord) {
        v = first(v);
        type = nodeType(v);
    }
    return (type & FlagString) && stringLength(v) == 0;
}

void registerDataPrimitives() {
    registerSelectorPrimitives();
    registerBuilderPrimitives();
    registerQueryPrimitives();
    registerCharacterPrimitives();
    registerMutatorPrimitives();
    registerPropertyListPrimitives();
}

} // namespace kestrel
