// The primitive table: 470 rows in a fixed order, each with its input counts and priority.
//
// Counts: minArgs -1 marks a special form that takes the rest of its line (`to`,
// `.macro`); 512 marks a primitive whose one input may be left out at the end of a line;
// maxArgs -1 means no limit. Priorities: 0 `stop`, 1 `output`, 2 `.maybeoutput`,
// 3 primitives whose output runs in the caller's place, 4 ordinary prefix primitives,
// 5 comparisons, 6 `+` `-`, 7 `*` `/`, 8 unary minus.
//
// Each layer binds the functions it implements by name before the table is installed; a
// row nobody bound raises a clear "not built yet" error naming the primitive when called.
#pragma once

#include "core/node.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrel {

using PrimitiveFn = NodeRef (*)(NodeRef inputs);
// A primitive's shortcut for exactly two integer inputs answers without an input list or a
// node being made: an integer (in `value`), a truth, or Declined when only the full
// primitive can answer (an overflow, a zero divisor). Its answer must be the one the full
// primitive would give.
enum class IntegerAnswer : std::uint8_t { Declined, Integer, False, True };
using IntegerPairFn = IntegerAnswer (*)(std::int32_t a, std::int32_t b, std::int32_t& value);

struct PrimitiveEntry {
    const char* name;
    std::int16_t minArgs;
    std::int16_t defaultArgs;
    std::int16_t maxArgs;
    std::int16_t priority;
};

constexpr std::size_t kPrimitiveCount = 470;

std::span<const PrimitiveEntry> primitiveTable();
// Binds the implementation of every row with this English name; false if none has it.
bool bindPrimitive(std::string_view name, PrimitiveFn function);
PrimitiveFn primitiveFunction(std::uint32_t index);
void bindIntegerPair(std::string_view name, IntegerPairFn function);
// A primitive's shortcut for exactly two inputs of any kind, taken before an input list is
// made; false when only the full primitive can answer (it has then done nothing).
// Every shortcut's answer is the one the full primitive would give. A shortcut that does
// more than answer (`make` sets a variable) is bound with hasEffects, so that the debug
// build does not run the full primitive beside it.
using PairFn = bool (*)(NodeRef a, NodeRef b, NodeRef& result);
void bindPairShortcut(std::string_view name, PairFn function, bool hasEffects = false);
bool shortcutHasEffects(std::uint32_t index);
namespace detail {
extern PairFn gPairShortcuts[];
}
inline PairFn pairShortcut(std::uint32_t index) {
    return detail::gPairShortcuts[index];
}
// The same for exactly one input.
using SingleFn = bool (*)(NodeRef a, NodeRef& result);
void bindSingleShortcut(std::string_view name, SingleFn function);
namespace detail {
extern SingleFn gSingleShortcuts[];
}
inline SingleFn singleShortcut(std::uint32_t index) {
    return detail::gSingleShortcuts[index];
}
// The same for a call without inputs; such a shortcut may have no effect but its answer,
// since the evaluator may ask it and then compute the call another way.
using NullaryFn = bool (*)(NodeRef& result);
void bindNullaryShortcut(std::string_view name, NullaryFn function);
namespace detail {
extern NullaryFn gNullaryShortcuts[];
}
inline NullaryFn nullaryShortcut(std::uint32_t index) {
    return detail::gNullaryShortcuts[index];
}
// A primitive's shortcut for `make "v PRIM … :v`, a call whose last input is the variable
// being made (`make "v lput x :v`): `input` is the call's other input, held, or Unbound
// when it has only the one. It may change the variable's list in place, but only when
// nothing but the variable holds any cell of it, so that nothing can see the change; it
// answers the variable's new value (floating, or held by the variable), the one the full
// primitive would give. False when only the full primitive can answer (it has then done
// nothing). Building a list element by element that way is linear instead of quadratic.
// One that may change the list is bound with changesInPlace, so that the debug build
// compares its answer with the full primitive's on a copy of the list as it was.
using UpdateFn = bool (*)(NodeRef variable, NodeRef input, NodeRef& result);
void bindUpdateShortcut(std::string_view name, UpdateFn function, bool changesInPlace = false);
bool updateChangesInPlace(std::uint32_t index);
namespace detail {
extern UpdateFn gUpdateShortcuts[];
}
inline UpdateFn updateShortcut(std::uint32_t index) {
    return detail::gUpdateShortcuts[index];
}
namespace detail {
extern IntegerPairFn gIntegerPairs[];
}
// The row's shortcut for two integers, or null.
inline IntegerPairFn integerPairFunction(std::uint32_t index) {
    return detail::gIntegerPairs[index];
}
// True when some layer has bound the row.
bool primitiveIsBuilt(std::uint32_t index);
// False for the few ordinary primitives that depend on running in a frame of their own
// (`local`, `test`), which the evaluator must not call directly.
bool primitiveRunsWithoutFrame(std::uint32_t index);

} // namespace kestrel
