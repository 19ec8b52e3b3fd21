/*
 * Runs the seven library registrations in a fixed order, so start-up needs only one call.
 */
#include "prims/primitives.h"

namespace kestrel {

void registerPrimitiveLibraries() {
    registerControlForms();
    registerControlPrimitives();
    registerEventPrimitives();
    registerDataPrimitives();
    registerArithmeticPrimitives();
    registerWorkspacePrimitives();
    registerFilePrimitives();
}

} // namespace kestrel
