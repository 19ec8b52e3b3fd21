#include "prims/primitives.h"

namespace kestrel {

void registerControlPrimitives() {}

} // namespace kestrel
