// The primitives that move, turn, show and report turtles.
#pragma once

namespace kestrel {

void registerTurtlePrimitives();

} // namespace kestrel
