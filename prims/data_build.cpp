// Building words, lists and arrays: `fput`, `lput`, `list`, `sentence`, `word`, `array`.
// `fput` shares the list it extends; `lput` and `sentence` copy the spines they extend,
// so no output ever changes a list the caller still holds.
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/data_support.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>

namespace kestrel {

namespace {

NodeRef primFput(NodeRef inputs) {
    HeldNode list(readList(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    return handOver(cons(inputAt(inputs, 0), list.get()), list);
}

// fput onto a list without an input list.
bool fputOntoList(NodeRef thing, NodeRef list, NodeRef& result) {
    if (!isList(list)) return false;
    result = cons(thing, list);
    return true;
}

// `make "v lput x :v` when v alone holds its list: x joins the end in place.
bool lputInPlace(NodeRef variable, NodeRef thing, NodeRef& result) {
    if (nodeType(variable) != CaseWord) return false;
    const NodeRef list = valueOf(variable);
    NodeRef beforeLast;
    const NodeRef last = lastCellHeldOnce(list, beforeLast);
    if (!last || !nodeAtHand()) return false; // running out of memory is the primitive's to report
    setRest(last, cons(thing, kNil));
    result = list;
    return true;
}

// `make "v fput x :v`: fput shares the list it extends, so only the variable's input is
// saved (pushing onto a stack held in a variable).
bool fputOntoVariable(NodeRef variable, NodeRef thing, NodeRef& result) {
    return nodeType(variable) == CaseWord && fputOntoList(thing, valueOf(variable), result);
}

NodeRef primLput(NodeRef inputs) {
    HeldNode list(readList(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    ListBuilder out;
    if (!copyElements(out, list.get())) return gUnbound;
    out.append(inputAt(inputs, 0));
    return handOver(out.take(), list);
}

// The evaluated inputs already form the list.
NodeRef primList(NodeRef inputs) {
    return inputs;
}

NodeRef primSentence(NodeRef inputs) {
    ListBuilder out;
    for (NodeRef p = inputs; isPairList(p); p = rest(p)) {
        HeldNode part(readAccepting(first(p), [](NodeRef v) { return !isArray(v); }));
        if (throwingNow()) return gUnbound;
        if (!isList(part.get())) {
            out.append(part.get());
            continue;
        }
        if (!copyElements(out, part.get())) return gUnbound;
    }
    return out.take();
}

// `make "v sentence x :v` of a word x when v alone holds its list: x goes in front of the
// list's own cells, which only the variable could reach, instead of in front of a copy.
bool sentenceInPlace(NodeRef variable, NodeRef thing, NodeRef& result) {
    if (nodeType(variable) != CaseWord || !isWord(thing) || !nodeAtHand()) return false;
    const NodeRef list = valueOf(variable);
    NodeRef beforeLast;
    if (list && !lastCellHeldOnce(list, beforeLast)) return false;
    result = cons(thing, list);
    return true;
}

// Text that held protected characters stays protected in the joined word.
NodeRef primWord(NodeRef inputs) {
    std::string text;
    bool escaped = false;
    for (NodeRef p = inputs; isPairList(p); p = rest(p)) {
        HeldNode part(readWord(first(p)));
        if (throwingNow()) return gUnbound;
        WordForm word(part.get());
        // A word longer than text memory allows is refused before the host runs out.
        if (!textFits(text.size() + word.length())) return raiseError(ErrorKind::OutOfMemory, kNil);
        try {
            text.append(word.text());
        } catch (const std::bad_alloc&) {
            return raiseError(ErrorKind::OutOfMemory, kNil);
        }
        escaped = escaped || word.escaped();
    }
    return makeString(text.data(), text.size(), escaped ? BarString : PlainString);
}

// word of two words or integers, joined in one text block without an input list.
bool wordOfPair(NodeRef a, NodeRef b, NodeRef& result) {
    WordText front, back;
    if (!front.take(a) || !back.take(b)) return false;
    const bool escaped = front.escaped || back.escaped;
    result = makeJoinedString(front.text, back.text, escaped ? BarString : PlainString);
    return true;
}

NodeRef primArray(NodeRef inputs) {
    std::optional<std::int32_t> size = readNonNegativeInteger(inputAt(inputs, 0));
    if (!size) return gUnbound;
    std::int32_t origin = 1;
    if (NodeRef given = inputAt(inputs, 1); given != gUnbound) {
        std::optional<std::int32_t> read = readInteger(given);
        if (!read) return gUnbound;
        origin = *read;
    }
    NodeRef array = makeArray(*size);
    if (array == gUnbound) return gUnbound;
    node(array).rest = std::uint32_t(origin);
    return array;
}

} // namespace

void registerBuilderPrimitives() {
    bindPrimitive("fput", primFput);
    bindPairShortcut("fput", fputOntoList);
    bindUpdateShortcut("fput", fputOntoVariable);
    bindPrimitive("lput", primLput);
    bindUpdateShortcut("lput", lputInPlace, /*changesInPlace=*/true);
    bindPrimitive("list", primList);
    bindPrimitive("sentence", primSentence);
    bindPrimitive("se", primSentence);
    for (const char* name : {"sentence", "se"})
        bindUpdateShortcut(name, sentenceInPlace, /*changesInPlace=*/true);
    bindPrimitive("word", primWord);
    bindPairShortcut("word", wordOfPair);
    bindPrimitive("array", primArray);
}

} // namespace kestrel
