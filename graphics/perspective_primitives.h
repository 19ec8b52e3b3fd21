// The primitives of perspective mode: setclip, setlight, light, polystart, polyend and
// polyview.
#pragma once

namespace kestrel {

void registerPerspectivePrimitives();

} // namespace kestrel
