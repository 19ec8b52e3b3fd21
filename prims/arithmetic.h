// The arithmetic and logic library: numeric primitives, the pseudo-random generator and
// the comparisons.
//
// A number is an Integer node (32-bit) or a Float node (double). Every operation stays in
// integers while the result is exact and fits, and moves to doubles otherwise, so that
// counters keep their integer form. Integer overflow is never an error; a zero divisor,
// a domain or range fault of a math function and the complement of a float are error
// kind 4 naming the offending input. A NaN result is output as the float 0.
#pragma once

namespace kestrel {

// Each binds one part of the library; registerArithmeticPrimitives calls them all.
void registerComparisonPrimitives();
void registerRandomPrimitives();

} // namespace kestrel
