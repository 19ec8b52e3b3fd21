// Property lists: `gprop`, `pprop`, `remprop`, `plist`.
//
// A symbol's property list is a flat list [name1 value1 name2 value2 ...], newest first.
// Property names compare as words with the current case setting. `pprop` changes the
// value of a present property in place and adds a new one at the front; `plist` outputs
// a copy, so later changes never reach a list the user holds.
#include "core/primitive_table.h"
#include "core/printer.h"
#include "core/run_state.h"
#include "core/symbols.h"
#include "core/texts.h"
#include "prims/data_support.h"
#include "prims/equality.h"
#include "prims/plist_index.h"

namespace kestrel {

namespace {

// The CaseWord of a property list name input, or Unbound when a throw began.
NodeRef readPlistName(NodeRef value) {
    HeldNode name(readWord(value));
    if (throwingNow()) return gUnbound;
    return intern(name.get());
}

// The pair holding the property's name, or the empty list.
NodeRef findProperty(NodeRef name, NodeRef property) {
    NodeRef plist = plistOf(name);
    const bool ignoreCase = caseIgnored();
    if (std::optional<NodeRef> found = indexedProperty(symbolOf(name), plist, property, ignoreCase))
        return *found;
    for (NodeRef p = plist; isPairList(p) && isPairList(rest(p)); p = rest(rest(p)))
        if (wordsEqual(first(p), property, ignoreCase)) return p;
    return kNil;
}

NodeRef primGprop(NodeRef inputs) {
    NodeRef name = readPlistName(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    HeldNode property(readWord(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    NodeRef found = findProperty(name, property.get());
    return found ? first(rest(found)) : kNil;
}

// gprop of a name and a property written as words, without an input list.
bool gpropOfWords(NodeRef name, NodeRef property, NodeRef& result) {
    const std::uint16_t type = nodeType(property);
    if (nodeType(name) != CaseWord || (type != CaseWord && !(type & FlagString))) return false;
    const NodeRef found = findProperty(name, property);
    result = found ? first(rest(found)) : kNil;
    return true;
}

void tracePprop(NodeRef name, NodeRef property, NodeRef value) {
    bool readable = gReadableMode;
    gReadableMode = true;
    HeldNode quotedName(quoteIfNeeded(name)), quotedProperty(quoteIfNeeded(property)),
        quotedValue(quoteIfNeeded(value));
    std::string text = formatText(localise("Pprop %s %s %s"),
                                  {quotedName.get(), quotedProperty.get(), quotedValue.get()});
    if (currentProcedureName())
        text +=
            formatText(localise(" in %s\n%s"), {currentProcedureName(), evaluatorCurrentLine()});
    text += '\n';
    gReadableMode = readable;
    currentWriter().write(text);
}

NodeRef primPprop(NodeRef inputs) {
    NodeRef name = readPlistName(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    HeldNode property(readWord(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    NodeRef value = inputAt(inputs, 2);
    if (hasFlag(name, PlistTraced)) tracePprop(name, property.get(), value);
    if (NodeRef found = findProperty(name, property.get())) {
        setFirst(rest(found), value);
        return gUnbound;
    }
    NodeRef before = plistOf(name);
    setPlist(name, cons(property.get(), cons(value, before)));
    notePropertyAdded(symbolOf(name), before, plistOf(name));
    return gUnbound;
}

NodeRef primRemprop(NodeRef inputs) {
    NodeRef name = readPlistName(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    HeldNode property(readWord(inputAt(inputs, 1)));
    if (throwingNow()) return gUnbound;
    NodeRef found = findProperty(name, property.get());
    if (!found) return gUnbound;
    notePropertyRemoved(symbolOf(name));
    NodeRef after = rest(rest(found));
    if (found == plistOf(name)) {
        setPlist(name, after);
        return gUnbound;
    }
    NodeRef previousProperty = plistOf(name);
    while (rest(rest(previousProperty)) != found)
        previousProperty = rest(rest(previousProperty));
    setRest(rest(previousProperty), after);
    return gUnbound;
}

NodeRef primPlist(NodeRef inputs) {
    NodeRef name = readPlistName(inputAt(inputs, 0));
    if (throwingNow()) return gUnbound;
    ListBuilder out;
    if (!copyElements(out, plistOf(name))) return gUnbound;
    return out.take();
}

} // namespace

void registerPropertyListPrimitives() {
    bindPrimitive("gprop", primGprop);
    bindPairShortcut("gprop", gpropOfWords);
    bindPrimitive("pprop", primPprop);
    bindPrimitive("remprop", primRemprop);
    bindPrimitive("plist", primPlist);
}

} // namespace kestrel
