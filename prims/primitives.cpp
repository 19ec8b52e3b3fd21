#include "prims/primitives.h"

#include "prims/workspace.h"

namespace kestrel {

void registerPrimitiveLibraries() {
    registerControlForms();
    registerWorkspacePrimitives();
}

} // namespace kestrel
