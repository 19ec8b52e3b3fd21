// Asking about values: `count`, the type predicates, and the one search behind
// `memberp`, `member` and `substringp`. In a list or array the search compares whole
// elements by Logo equality; in a word it slides a window of the thing's length along
// the container and compares each window as a word, so case follows caseignoredp.
#include "core/codepage.h"
#include "core/primitive_table.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "prims/data_support.h"
#include "prims/equality.h"

namespace kestrel {

namespace {

NodeRef primCount(NodeRef inputs) {
    NodeRef thing = inputAt(inputs, 0);
    if (isList(thing)) {
        std::int32_t count = 0;
        for (NodeRef p = thing; isPairList(p); p = rest(p)) {
            ++count;
            if (checkStop(false)) return gUnbound;
        }
        return makeInteger(count);
    }
    if (isArray(thing)) return makeInteger(arraySize(thing));
    WordForm word(thing);
    return makeInteger(std::int32_t(word.length()));
}

// count of a word, an array or a list short enough to need no stop check on the way,
// without an input list.
bool countOfThing(NodeRef thing, NodeRef& result) {
    constexpr std::int32_t kLongestWalk = 4096;
    if (isList(thing)) {
        std::int32_t count = 0;
        for (NodeRef p = thing; isPairList(p); p = rest(p))
            if (++count > kLongestWalk) return false;
        result = makeInteger(count);
        return true;
    }
    if (isArray(thing)) {
        result = makeInteger(arraySize(thing));
        return true;
    }
    WordText word;
    if (!word.take(thing)) return false;
    result = makeInteger(std::int32_t(word.text.size()));
    return true;
}

NodeRef primEmptyp(NodeRef inputs) {
    NodeRef thing = inputAt(inputs, 0);
    return truthWord(thing == kNil || isEmptyWord(thing));
}

NodeRef primWordp(NodeRef inputs) {
    return truthWord(hasWordForm(inputAt(inputs, 0)));
}

NodeRef primListp(NodeRef inputs) {
    return truthWord(isList(inputAt(inputs, 0)));
}

NodeRef primArrayp(NodeRef inputs) {
    return truthWord(isArray(inputAt(inputs, 0)));
}

NodeRef primNumberp(NodeRef inputs) {
    NodeRef thing = inputAt(inputs, 0);
    NodeRef number = toNumber(thing);
    bool isNumberValue = number != gUnbound;
    if (number != thing) freeIfUnreferenced(number);
    return truthWord(isNumberValue);
}

// ---- the search ---------------------------------------------------------------------

enum class Search { IsMember, Member, Substring };

NodeRef notFound(Search mode, NodeRef container) {
    if (mode != Search::Member) return truthWord(false);
    return isList(container) ? kNil : gEmptyWord;
}

// Two texts of equal length, equal as words: protected characters mapped back when
// either text holds them, letters matched by the code page's case mapping when asked.
bool sameText(std::string_view a, std::string_view b, bool unprotect, bool ignoreCase) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = unprotect ? unprotectChar(a[i]) : a[i];
        char cb = unprotect ? unprotectChar(b[i]) : b[i];
        if (ca == cb) continue;
        if (!ignoreCase || lowerChar((unsigned char)ca) != lowerChar((unsigned char)cb))
            return false;
    }
    return true;
}

// A window equals a number thing when it reads as the same number.
bool windowEqualsNumber(const WordForm& container, std::uint32_t offset, std::uint32_t length,
                        NodeRef number) {
    std::string_view window = container.text().substr(offset, length);
    if (!numberSyntaxOf(window.data(), window.size())) return false;
    NodeRef text = container.cut(offset, length);
    bool equal = compareWords(text, number, false) == 0;
    freeIfUnreferenced(text);
    return equal;
}

NodeRef searchWord(NodeRef thing, NodeRef container, Search mode, bool ignoreCase) {
    if (!hasWordForm(thing)) return notFound(mode, container);
    WordForm sought(thing), word(container);
    std::uint32_t length = sought.length();
    if (mode != Search::Substring && length != 1) return notFound(mode, container);
    bool unprotect = sought.escaped() || word.escaped();
    for (std::uint32_t at = 0; at + length <= word.length(); ++at) {
        bool match =
            sameText(word.text().substr(at, length), sought.text(), unprotect, ignoreCase) ||
            (isNumber(thing) && windowEqualsNumber(word, at, length, thing));
        if (match)
            return mode == Search::Member ? word.cut(at, word.length() - at) : truthWord(true);
    }
    return notFound(mode, container);
}

NodeRef searchList(NodeRef thing, NodeRef list, Search mode, bool ignoreCase) {
    if (mode == Search::Substring) return truthWord(false);
    for (NodeRef p = list; isPairList(p); p = rest(p)) {
        if (valuesEqual(thing, first(p), ignoreCase))
            return mode == Search::Member ? p : truthWord(true);
        if (throwingNow() || checkStop(false)) return gUnbound;
    }
    return notFound(mode, list);
}

NodeRef searchArray(NodeRef thing, NodeRef array, Search mode, bool ignoreCase) {
    if (mode == Search::Member) return raiseError(ErrorKind::BadInput, array);
    if (mode == Search::Substring) return truthWord(false);
    std::int32_t size = arraySize(array);
    for (std::int32_t i = 0; i < size; ++i) {
        if (valuesEqual(thing, arrayElements(array)[i], ignoreCase)) return truthWord(true);
        if (throwingNow() || checkStop(false)) return gUnbound;
    }
    return truthWord(false);
}

template <Search mode> NodeRef primSearch(NodeRef inputs) {
    NodeRef thing = inputAt(inputs, 0);
    NodeRef container = inputAt(inputs, 1);
    bool ignoreCase = caseIgnored();
    if (isList(container)) return searchList(thing, container, mode, ignoreCase);
    if (isArray(container)) return searchArray(thing, container, mode, ignoreCase);
    return searchWord(thing, container, mode, ignoreCase);
}

} // namespace

void registerQueryPrimitives() {
    bindPrimitive("count", primCount);
    bindSingleShortcut("count", countOfThing);
    bindPrimitive("emptyp", primEmptyp);
    bindPrimitive("empty?", primEmptyp);
    bindPrimitive("wordp", primWordp);
    bindPrimitive("word?", primWordp);
    bindPrimitive("listp", primListp);
    bindPrimitive("list?", primListp);
    bindPrimitive("numberp", primNumberp);
    bindPrimitive("number?", primNumberp);
    bindPrimitive("arrayp", primArrayp);
    bindPrimitive("array?", primArrayp);
    bindPrimitive("memberp", primSearch<Search::IsMember>);
    bindPrimitive("member?", primSearch<Search::IsMember>);
    bindPrimitive("member", primSearch<Search::Member>);
    bindPrimitive("substringp", primSearch<Search::Substring>);
    bindPrimitive("substring?", primSearch<Search::Substring>);
}

} // namespace kestrel
