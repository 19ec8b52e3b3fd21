/*
 * Checks the formals of a procedure text while counting its inputs, then builds a second formals
 * list with interned names and joins it to the unchanged lines in a new record. All checks come
 * first, so malformed formals raise an error before any part of the record is built.
 */
#include "core/procedure_record.h"

#include "core/errors.h"
#include "core/strings.h"
#include "core/symbols.h"

namespace kestrel {

NodeRef procedureFromText(NodeRef text, NodeRef sourceLines) {
    if (!isPairList(text) || !isList(first(text))) {
        raiseError(ErrorKind::BadInput, text);
        return gUnbound;
    }
    int required = 0, optional = 0;
    bool hasRest = false, hasDefault = false;
    int defaultCount = 0;
    // Words come first, then [name default] lists, then one [name] list for the rest, then a
    // number as default count. The formals a [b 2] [c] 2 leave required 1, optional 1 and default
    // 2, with no maximum.
    for (NodeRef p = first(text); p; p = rest(p)) {
        NodeRef f = first(p);
        std::uint16_t t = nodeType(f);
        bool ok = true;
        if (hasDefault) {
            ok = false; // nothing may follow the default count
        } else if ((t & FlagWord) && numberSyntax(f)) {
            NodeRef n = toNumber(f);
            ok = nodeType(n) == Integer && integerValue(n) >= required &&
                 integerValue(n) <= required + optional;
            if (ok) defaultCount = integerValue(n), hasDefault = true;
            // A word like 2 yields a new node, but a number node comes back as itself and still
            // belongs to the formals.
            if (n != f) freeIfUnreferenced(n);
        } else if (t & FlagWord) {
            ok = optional == 0 && !hasRest;
            ++required;
        } else if (isPairList(f) && (nodeType(first(f)) & FlagWord)) {
            if (rest(f)) {
                ok = !hasRest;
                ++optional;
            } else {
                ok = !hasRest;
                hasRest = true;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            raiseError(ErrorKind::BadInput, f);
            return gUnbound;
        }
    }
    if (!hasDefault) defaultCount = required;
    int maximum = hasRest ? -1 : required + optional;
    // Formals are looked up at every call: intern their names once here.
    NodeRef formals = kNil, tail = kNil;
    for (NodeRef p = first(text); p; p = rest(p)) {
        NodeRef f = first(p);
        if ((nodeType(f) & FlagWord) && numberSyntax(f)) {
            f = toNumber(f); // the default count
        } else if (nodeType(f) & FlagWord) {
            f = intern(f);
        } else {
            // The default expression's cells are shared with the old list, not copied.
            f = cons(intern(first(f)), rest(f));
        }
        NodeRef cell = cons(f, kNil);
        if (tail)
            setRest(tail, cell);
        else
            formals = cell;
        tail = cell;
    }
    text = cons(formals, rest(text));
    return makeList(text, sourceLines, makeInteger(required), makeInteger(defaultCount),
                    makeInteger(maximum));
}

} // namespace kestrel
