#include "prims/primitives.h"

namespace kestrel {

void registerArithmeticPrimitives() {}

} // namespace kestrel
