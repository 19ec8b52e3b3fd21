// Taking words, lists and arrays apart: `first`, `butfirst`, `last`, `butlast`, `item`,
// `firsts`, `butfirsts`. Parts of a list are shared, not copied; parts of a word share
// the word's text block and keep its string kind.
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/data_support.h"

#include <optional>

namespace kestrel {

namespace {

// An array's origin, a list's first element, a word's first character.
NodeRef firstOf(NodeRef thing) {
    if (isArray(thing)) return makeInteger(arrayOrigin(thing));
    if (isList(thing)) return first(thing);
    WordForm word(thing);
    return word.cut(0, 1);
}

NodeRef butfirstOf(NodeRef thing) {
    if (isList(thing)) return rest(thing);
    WordForm word(thing);
    return word.cut(1, word.length() - 1);
}

NodeRef lastOf(NodeRef thing) {
    if (isList(thing)) {
        NodeRef p = thing;
        while (isPairList(rest(p))) {
            p = rest(p);
            if (checkStop(false)) return gUnbound;
        }
        return first(p);
    }
    WordForm word(thing);
    return word.cut(word.length() - 1, 1);
}

NodeRef butlastOf(NodeRef thing) {
    if (isList(thing)) {
        NodeRef last = thing;
        while (isPairList(rest(last)))
            last = rest(last);
        ListBuilder out;
        if (!copyElements(out, thing, last)) return gUnbound;
        return out.take();
    }
    WordForm word(thing);
    return word.cut(0, word.length() - 1);
}

using Reader = NodeRef (*)(NodeRef);
using Part = NodeRef (*)(NodeRef);

// A primitive of one non-empty input that outputs a part of it.
template <Reader read, Part part> NodeRef partOfInput(NodeRef inputs) {
    HeldNode thing(read(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    NodeRef result = part(thing.get());
    if (throwingNow()) return gUnbound;
    return handOver(result, thing);
}

// `firsts` and `butfirsts`: the part of each element, each element read as the single
// primitive reads it.
template <Reader read, Part part> NodeRef partOfEachElement(NodeRef inputs) {
    HeldNode list(readList(inputAt(inputs, 0)));
    if (throwingNow()) return gUnbound;
    ListBuilder out;
    for (NodeRef p = list.get(); isPairList(p); p = rest(p)) {
        HeldNode element(read(first(p)));
        if (throwingNow()) return gUnbound;
        out.append(part(element.get()));
        if (checkStop(false)) return gUnbound;
    }
    return handOver(out.take(), list);
}

// The element or character at a Logo index, or nothing when the index is out of range.
std::optional<NodeRef> itemAt(NodeRef thing, std::int32_t index) {
    if (isArray(thing)) {
        std::int64_t offset = std::int64_t(index) - arrayOrigin(thing);
        if (offset < 0 || offset >= arraySize(thing)) return std::nullopt;
        return arrayElements(thing)[offset];
    }
    if (isList(thing)) {
        if (index < 1) return std::nullopt;
        NodeRef p = thing;
        for (std::int32_t i = 1; i < index && isPairList(p); ++i)
            p = rest(p);
        if (!isPairList(p)) return std::nullopt;
        return first(p);
    }
    WordForm word(thing);
    if (index < 1 || std::uint32_t(index) > word.length()) return std::nullopt;
    return word.cut(std::uint32_t(index) - 1, 1);
}

NodeRef primItem(NodeRef inputs) {
    HeldNode thing(readAccepting(inputAt(inputs, 1), [](NodeRef v) {
        return v != kNil && v != gUnbound && !isEmptyWord(v);
    }));
    if (throwingNow()) return gUnbound;
    HeldNode index(inputAt(inputs, 0));
    for (;;) {
        std::optional<std::int32_t> position = readInteger(index.get());
        if (!position) return gUnbound;
        if (std::optional<NodeRef> found = itemAt(thing.get(), *position))
            return handOver(*found, thing, index);
        NodeRef datum = nodeType(index.get()) == Integer ? index.get() : makeInteger(*position);
        index.replace(raiseError(ErrorKind::BadInputRecoverable, datum));
        if (throwingNow()) return gUnbound;
    }
}

} // namespace

// first and butfirst of a non-empty list or text word, the common cases, without an
// input list.
bool firstOfList(NodeRef thing, NodeRef& result) {
    if (isPairList(thing)) {
        result = first(thing);
        return true;
    }
    const NodeRef text = stringWordOf(thing);
    if (!text || stringLength(text) == 0) return false;
    result = substringOf(text, 0, 1);
    return true;
}
bool butfirstOfList(NodeRef thing, NodeRef& result) {
    if (isPairList(thing)) {
        result = rest(thing);
        return true;
    }
    const NodeRef text = stringWordOf(thing);
    if (!text || stringLength(text) == 0) return false;
    result = substringOf(text, 1, stringLength(text) - 1);
    return true;
}

// item of an index within a list, an array or a text word, without an input list;
// an index out of range is the full primitive's to report.
bool itemOfThing(NodeRef index, NodeRef thing, NodeRef& result) {
    if (nodeType(index) != Integer) return false;
    const std::int32_t i = integerValue(index);
    if (isArray(thing)) {
        const std::int64_t offset = std::int64_t(i) - arrayOrigin(thing);
        if (offset < 0 || offset >= arraySize(thing)) return false;
        result = arrayElements(thing)[offset];
        return true;
    }
    if (isPairList(thing)) {
        if (i < 1) return false;
        NodeRef p = thing;
        for (std::int32_t k = 1; k < i && isPairList(p); ++k)
            p = rest(p);
        if (!isPairList(p)) return false;
        result = first(p);
        return true;
    }
    const NodeRef text = stringWordOf(thing);
    if (!text || i < 1 || std::uint32_t(i) > stringLength(text)) return false;
    result = substringOf(text, std::uint32_t(i) - 1, 1);
    return true;
}

namespace {

// `make "v butfirst :v`: butfirst as ever, a list's rest or a word's text block shared,
// only without the variable's input (popping a stack or a word held in a variable).
bool butfirstOfVariable(NodeRef variable, NodeRef, NodeRef& result) {
    return nodeType(variable) == CaseWord && butfirstOfList(valueOf(variable), result);
}

// `make "v butlast :v` when v alone holds its list of two or more: the last cell goes.
bool butlastInPlace(NodeRef variable, NodeRef, NodeRef& result) {
    if (nodeType(variable) != CaseWord) return false;
    const NodeRef list = valueOf(variable);
    NodeRef beforeLast;
    const NodeRef last = lastCellHeldOnce(list, beforeLast);
    if (!last || !beforeLast) return false; // butlast of a list of one is a new empty list
    node(beforeLast).rest = kNil;
    dropRef(last);
    result = list;
    return true;
}

} // namespace

void registerSelectorPrimitives() {
    bindSingleShortcut("first", firstOfList);
    for (const char* name : {"butfirst", "bf"})
        bindSingleShortcut(name, butfirstOfList);
    bindPrimitive("first", partOfInput<readNonEmptyOrArray, firstOf>);
    bindPrimitive("butfirst", partOfInput<readNonEmpty, butfirstOf>);
    bindPrimitive("bf", partOfInput<readNonEmpty, butfirstOf>);
    bindPrimitive("last", partOfInput<readNonEmpty, lastOf>);
    bindPrimitive("butlast", partOfInput<readNonEmpty, butlastOf>);
    bindPrimitive("bl", partOfInput<readNonEmpty, butlastOf>);
    for (const char* name : {"butfirst", "bf"})
        bindUpdateShortcut(name, butfirstOfVariable);
    for (const char* name : {"butlast", "bl"})
        bindUpdateShortcut(name, butlastInPlace, /*changesInPlace=*/true);
    bindPrimitive("firsts", partOfEachElement<readNonEmptyOrArray, firstOf>);
    bindPrimitive("butfirsts", partOfEachElement<readNonEmpty, butfirstOf>);
    bindPrimitive("bfs", partOfEachElement<readNonEmpty, butfirstOf>);
    bindPrimitive("item", primItem);
    bindPairShortcut("item", itemOfThing);
}

} // namespace kestrel
