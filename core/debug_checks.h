// Consistency checks of the debug build (KESTREL_DEBUG_CHECKS).
//
// After each top-level line the node memory is walked (the free list and the count of
// nodes in use must agree); every answer of a primitive's shortcut is computed again by
// the full primitive, and the two must be the same value; and the control, binding and value
// stacks move to new storage on their pushes, so that a pointer kept into them across a
// push reads freed memory. A failed check says what failed on standard error and aborts,
// which fails the test that ran into it. Without the switch every check is an empty
// inline function and the stacks grow only when full.
#pragma once

#include "core/node.h"
#include "core/primitive_table.h"

#include <cstddef>
#include <cstdint>

namespace kestrel {

#ifdef KESTREL_DEBUG_CHECKS

constexpr bool kDebugChecks = true;
void checkNodeMemory();
// The shortcut of primitive `index` answered `answer` for the inputs.
void checkShortcutAnswer(std::uint32_t index, const NodeRef* inputs, int count, NodeRef answer);
void checkIntegerAnswer(std::uint32_t index, std::int32_t a, std::int32_t b, IntegerAnswer answer,
                        std::int32_t value);
// A variable's value as it is before the update shortcut of primitive `index` may change
// its list in place: a copy of a list's spine, held, or the value itself; Unbound when the
// answer is not to be compared (under a cap on node memory, which the copy could exhaust).
NodeRef valueBeforeUpdate(std::uint32_t index, NodeRef value);
// Compares an update shortcut's answer with the full primitive's for the inputs as they
// were (`input` Unbound for a call of one input), and lets the copy go.
void checkUpdateAnswer(std::uint32_t index, NodeRef input, NodeRef before, NodeRef answer);

#else

constexpr bool kDebugChecks = false;
inline void checkNodeMemory() {}
inline void checkShortcutAnswer(std::uint32_t, const NodeRef*, int, NodeRef) {}
inline void checkIntegerAnswer(std::uint32_t, std::int32_t, std::int32_t, IntegerAnswer,
                               std::int32_t) {}
inline NodeRef valueBeforeUpdate(std::uint32_t, NodeRef) {
    return gUnbound;
}
inline void checkUpdateAnswer(std::uint32_t, NodeRef, NodeRef, NodeRef) {}

#endif

// Whether a stack of `size` entries about to grow by one should move to new storage: on
// every push while it is small, and beyond that once in size/16 pushes (`sinceMove`
// counts them), so that the copying stays a few entries per push however deep it is.
inline bool stackMovesOnPush(std::size_t size, std::size_t& sinceMove) {
    if (!kDebugChecks) return false;
    constexpr std::size_t kAlwaysBelow = 1024;
    if (size >= kAlwaysBelow && ++sinceMove < size / 16) return false;
    sinceMove = 0;
    return true;
}

} // namespace kestrel
