// The input checkers shared by the graphics primitives.
//
// Each takes one input and loops: while the value is unacceptable and no error is being
// thrown, it raises the recoverable "%p doesn't like %s as input" error and goes on with
// the replacement the error action gives. They answer nothing once a throw has begun, so
// callers return at once.
#pragma once

#include "core/node.h"

#include <optional>
#include <span>

namespace kestrel {

std::optional<double> readGraphicsNumber(NodeRef value);
std::optional<double> readNonNegativeNumber(NodeRef value);
std::optional<double> readPositiveNumber(NodeRef value);
// A list of exactly values.size() elements, each a number; fills values and says
// whether it succeeded.
bool readNumberList(NodeRef value, std::span<double> values);
// The same with every element at least 0 (colour lists, the pen size).
bool readNonNegativeNumberList(NodeRef value, std::span<double> values);

// The value of a number node or of a word that reads as one.
std::optional<double> numberOf(NodeRef value);
// The 32-bit integer of a number, a float truncated toward zero and saturated.
std::int32_t intOf(double value);

} // namespace kestrel
