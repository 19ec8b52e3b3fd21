#include "prims/primitives.h"

namespace kestrel {

void registerDataPrimitives() {}

} // namespace kestrel
