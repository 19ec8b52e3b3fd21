// Helpers shared by the word, list, array and property-list primitives.
//
// Inputs come in held by the evaluator's argument list, but a reader may hand back a
// replacement value from the error action that nobody holds yet (floating). A primitive
// therefore holds every accepted input in a HeldNode (core/node.h) for as long as it works
// on it, and hands its result out through handOver, which keeps the result alive while the
// inputs it may be part of are let go. WordForm holds the word form of a value (toWord may make
// a new string for a number or a quoted word) for the same reason.
#pragma once

#include "core/errors.h"
#include "core/node.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "prims/readers.h"

#include <charconv>
#include <string_view>

namespace kestrel {

// The word form of a word or number, held while it is used.
class WordForm {
  public:
    explicit WordForm(NodeRef value) : word_(toWord(value)) { addRef(word_); }
    ~WordForm() { dropRef(word_); }
    WordForm(const WordForm&) = delete;
    WordForm& operator=(const WordForm&) = delete;

    NodeRef node() const { return word_; }
    std::uint32_t length() const { return stringLength(word_); }
    std::string_view text() const { return stringView(word_); }
    bool escaped() const { return nodeType(word_) & FlagEscaped; }
    // `count` characters from `offset`, sharing the text block (static text is copied);
    // the empty word when count is 0.
    NodeRef cut(std::uint32_t offset, std::uint32_t count) const {
        return substringOf(word_, offset, count);
    }

  private:
    NodeRef word_;
};

// The text of a word or integer input as a shortcut reads it, without making a node:
// strings and case words as they stand, integers written into a buffer of its own.
// Anything else (floats, quoted words, lists, arrays) is left to the full primitive.
struct WordText {
    std::string_view text;
    bool escaped = false;
    char digits[12];

    bool take(NodeRef v) {
        if (nodeType(v) == CaseWord) v = first(v);
        const std::uint16_t type = nodeType(v);
        if (type == Integer) {
            char* end = std::to_chars(digits, digits + sizeof digits, integerValue(v)).ptr;
            text = {digits, std::size_t(end - digits)};
            return true;
        }
        if (!(type & FlagString)) return false;
        text = stringView(v);
        escaped = type & FlagEscaped;
        return true;
    }
};

// The string node behind a string or case word, or nothing for any other value.
inline NodeRef stringWordOf(NodeRef v) {
    if (nodeType(v) == CaseWord) v = first(v);
    return (nodeType(v) & FlagString) ? v : kNil;
}

// The last cell of a list when nothing but the one variable holding it can reach any of its
// cells: the list is held once (by the variable), each further cell only by the one
// before, and every cell is a plain cell with no tree kept beside it. A change to such a
// list is seen by nobody else. `beforeLast` is set to the cell before the last (nil for a
// list of one). Nil for the empty list, a word, or any list that is shared.
inline NodeRef lastCellHeldOnce(NodeRef list, NodeRef& beforeLast) {
    beforeLast = kNil;
    if (!list) return kNil;
    for (NodeRef p = list;;) {
        const Node& cell = node(p);
        if (cell.type != Pair || cell.refCount != 1 || cell.third) return kNil;
        if (!cell.rest) return p;
        beforeLast = p;
        p = cell.rest;
    }
}

// Copies the elements of the list before the cell `end` (the empty list: all of them) onto
// out, checking for a stop between pieces; false when the run must stop.
inline bool copyElements(ListBuilder& out, NodeRef list, NodeRef end = kNil) {
    constexpr std::uint32_t kPiece = 1024;
    for (NodeRef p = list; p != end && isPairList(p);) {
        p = out.appendElements(p, end, kPiece);
        if (checkStop(false) || throwingNow()) return false; // a halt, or memory ran out
    }
    return true;
}

// True for a value with a word form (words and numbers; not Unbound).
inline bool hasWordForm(NodeRef v) {
    return (nodeType(v) & FlagWord) && v != gUnbound;
}

// True for the empty word in any of its forms (the interned one or an empty string).
bool isEmptyWord(NodeRef v);

// Registration of each family; registerDataPrimitives calls them all.
void registerSelectorPrimitives();
void registerBuilderPrimitives();
void registerQueryPrimitives();
void registerCharacterPrimitives();
void registerMutatorPrimitives();
void registerPropertyListPrimitives();

} // namespace kestrel
