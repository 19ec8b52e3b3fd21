#include "prims/plist_index.h"

#include "core/codepage.h"
#include "core/strings.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrel {

namespace {

// Shorter lists are walked: the walk is cheap and needs no index kept.
constexpr int kIndexedPairs = 16;

struct PlistIndex {
    NodeRef plist = kNil; // held
    bool ignoreCase = true;
    bool usable = false; // every name is a plain word
    std::unordered_map<std::string, NodeRef> firstPair;
};

std::unordered_map<NodeRef, PlistIndex> indexes; // by symbol record

// The text of a word that compares as its text alone: a plain string, or a case word
// spelled by one. Numbers compare by value and protected characters as written, so such
// names are left to the walk.
std::optional<std::string_view> plainText(NodeRef w) {
    if (nodeType(w) == CaseWord) w = first(w);
    if (nodeType(w) != PlainString) return std::nullopt;
    return stringView(w);
}

// The name's key under the case rule: equal keys exactly when wordsEqual holds.
void keyOf(std::string_view text, bool ignoreCase, std::string& key) {
    key.assign(text);
    if (!ignoreCase) return;
    const unsigned char* lower = lowerCaseTable();
    for (char& c : key)
        c = char(lower[static_cast<unsigned char>(c)]);
}

bool hasPairs(NodeRef plist, int count) {
    for (NodeRef p = plist; count > 0; p = rest(rest(p)), --count)
        if (!isPairList(p) || !isPairList(rest(p))) return false;
    return true;
}

void hold(PlistIndex& index, NodeRef plist) {
    addRef(plist);
    dropRef(index.plist);
    index.plist = plist;
}

void build(PlistIndex& index, NodeRef plist, bool ignoreCase) {
    hold(index, plist);
    index.ignoreCase = ignoreCase;
    index.usable = true;
    index.firstPair.clear();
    std::string key;
    for (NodeRef p = plist; isPairList(p) && isPairList(rest(p)); p = rest(rest(p))) {
        std::optional<std::string_view> text = plainText(first(p));
        if (!text) {
            index.usable = false;
            index.firstPair.clear();
            return;
        }
        keyOf(*text, ignoreCase, key);
        index.firstPair.try_emplace(key, p); // the first pair with the name is the one found
    }
}

} // namespace

std::optional<NodeRef> indexedProperty(NodeRef symbol, NodeRef plist, NodeRef property,
                                       bool ignoreCase) {
    std::optional<std::string_view> text = plainText(property);
    if (!text) return std::nullopt;
    auto it = indexes.find(symbol);
    if (it == indexes.end()) {
        if (!hasPairs(plist, kIndexedPairs)) return std::nullopt;
        it = indexes.emplace(symbol, PlistIndex{}).first;
        build(it->second, plist, ignoreCase);
    } else if (it->second.plist != plist || it->second.ignoreCase != ignoreCase) {
        build(it->second, plist, ignoreCase);
    }
    const PlistIndex& index = it->second;
    if (!index.usable) return std::nullopt;
    static std::string key; // the interpreter runs on one thread
    keyOf(*text, ignoreCase, key);
    auto found = index.firstPair.find(key);
    return found == index.firstPair.end() ? kNil : found->second;
}

void notePropertyAdded(NodeRef symbol, NodeRef oldPlist, NodeRef newPlist) {
    auto it = indexes.find(symbol);
    if (it == indexes.end()) return;
    PlistIndex& index = it->second;
    if (index.plist != oldPlist) return; // stale: rebuilt when next asked
    std::optional<std::string_view> text = plainText(first(newPlist));
    if (!text || !index.usable) {
        index.usable = false;
        index.firstPair.clear();
        hold(index, newPlist);
        return;
    }
    std::string key;
    keyOf(*text, index.ignoreCase, key);
    index.firstPair[key] = newPlist; // in front of any older pair with the name
    hold(index, newPlist);
}

void notePropertyRemoved(NodeRef symbol) {
    auto it = indexes.find(symbol);
    if (it == indexes.end()) return;
    dropRef(it->second.plist);
    indexes.erase(it);
}

} // namespace kestrel
