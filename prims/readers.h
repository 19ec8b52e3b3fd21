// The shared input readers every primitive takes its inputs through.
//
// On a bad input each reader raises error kind 7 ("%p doesn't like %s as input"), puts
// the value the error action returns in the input's place and tests again; all give up
// at once when an error is being thrown, returning Unbound (or false). So the wording of
// every "doesn't like" message comes from this one place.
#pragma once

#include "core/errors.h"
#include "core/node.h"
#include "core/run_state.h"

#include <cstdint>
#include <optional>

namespace kestrel {

// The n-th input (0-based) of a primitive's input list, or Unbound.
inline NodeRef inputAt(NodeRef inputs, int index) {
    for (int i = 0; i < index && inputs; ++i)
        inputs = rest(inputs);
    return inputs ? first(inputs) : gUnbound;
}
bool throwingNow();

// Raises error kind 7 on the value and takes the error action's replacement until
// `accept` holds or a throw begins; returns the accepted value (Unbound on a throw),
// floating when it is a replacement. Every reader below is one of these; primitives use
// it directly for the checks the readers do not cover.
template <typename Accept> NodeRef readAccepting(NodeRef value, Accept accept) {
    addRef(value);
    while (!throwingNow() && !accept(value)) {
        value = assignRef(value, raiseError(ErrorKind::BadInputRecoverable, value));
        // An error action may answer unacceptable values for ever: Halt still ends it.
        checkStop(true);
    }
    if (throwingNow()) {
        dropRef(value);
        return gUnbound;
    }
    unrefKeep(value);
    return value;
}

// Each returns the accepted value floating (or Unbound when a throw began).
NodeRef readWord(NodeRef value);
NodeRef readCharacterWord(NodeRef value);
NodeRef readList(NodeRef value);
NodeRef readNonEmpty(NodeRef value);
NodeRef readNonEmptyOrArray(NodeRef value);
NodeRef readNumber(NodeRef value);
// An instruction list: a list, or a word or number runparsed into one.
NodeRef readInstructionList(NodeRef value);

std::optional<std::int32_t> readInteger(NodeRef value);
std::optional<std::int32_t> readIntegerInRange(NodeRef value, std::int32_t low, std::int32_t high);
std::optional<std::int32_t> readNonNegativeInteger(NodeRef value);
// true or false in either of their forms.
std::optional<bool> readBoolean(NodeRef value);

} // namespace kestrel
