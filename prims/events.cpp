#include "prims/primitives.h"

namespace kestrel {

void registerEventPrimitives() {}

} // namespace kestrel
