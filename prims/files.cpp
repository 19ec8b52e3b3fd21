#include "prims/primitives.h"

namespace kestrel {

void registerFilePrimitives() {}

} // namespace kestrel
