/*
 * Turns names into shared symbols and compares words. A text is unprotected and folded to its
 * canonical form, hashed, and looked up in one file-wide table; the record found there holds the
 * case words, and a missing record or case word is made on the way. `internWordForm` does this for
 * string nodes, while `internText` first tries to answer from raw characters and falls back on it.
 * `initSymbolTable` must run before a name is interned, and `installBuiltins` then fills the table
 * with the primitives and sets `gWords`. The comparison functions rely on the same records to
 * settle equality without reading texts where they can.
 */
#include "core/symbols.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/primitive_table.h"
#include "core/strings.h"
#include "core/texts.h"

#include <cstring>
#include <string>
#include <vector>

namespace kestrel {

// Holds kNil in its fields until `installBuiltins` runs, so `truthWord` has no word to give before
// that.
BuiltinWords gWords;
FlagCounts gFlagCounts;

// Replaces the whole flag set, so a caller that wants to add one flag must pass the old flags as
// well. A counter moves only when its bit changes: going from 0x008 to 0x208 leaves `traced` alone
// and adds 1 to `macros`.
void setFlags(NodeRef w, std::int32_t flags) {
    NodeRef cell = first(detail::cell(w, 5));
    const std::int32_t old = std::int32_t(node(cell).first);
    auto count = [&](std::int32_t bit, std::int32_t& counter) {
        if ((old & bit) != (flags & bit)) counter += (flags & bit) ? 1 : -1;
    };
    count(ProcedureTraced, gFlagCounts.traced);
    count(ProcedureStepped, gFlagCounts.stepped);
    count(VariableStepped, gFlagCounts.variablesStepped);
    count(VariableTraced, gFlagCounts.variablesTraced);
    count(ProcedureMacro, gFlagCounts.macros);
    // The Integer node is overwritten in place and belongs to the record, so the change shows
    // through every case word of the name. It comes after the counting, which needs the old value.
    node(cell).first = std::uint32_t(flags);
}

namespace {

// Open addressing with linear probing. Each slot holds a symbol record (held) or kNil,
// with the full hash of its canonical name beside it, so that a probe compares texts only
// when the hashes agree. The table doubles before it is half full, so probes stay short
// however many names a workspace holds.
struct SymbolTable {
    std::vector<NodeRef> records;
    std::vector<std::uint32_t> hashes;
    std::uint32_t count = 0;
    // `initSymbolTable` brings this to 21 for 2048 slots. No lookup may come earlier, since
    // shifting a 32-bit value by 32 is undefined.
    int shift = 32; // 32 - log2(records.size())
};
SymbolTable table;

// 2 to the power 11 gives 2048 slots, enough for 1024 records before the first doubling.
constexpr int kInitialSlotBits = 11;

// FNV-1a: every byte moves every bit of the hash.
constexpr std::uint32_t kHashStart = 2166136261u, kHashFactor = 16777619u;
// `internText` computes the same hash inline while folding. The two must agree byte for byte, or
// names stored through one would not be found through the other.
std::uint32_t hashText(const char* text, std::size_t length) {
    std::uint32_t h = kHashStart;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= kHashFactor;
    }
    return h;
}

// The top bits of the hash spread by the golden ratio: the slot where probing starts.
std::size_t homeSlot(std::uint32_t hash) {
    return std::size_t((hash * 2654435769u) >> table.shift);
}

std::size_t nextSlot(std::size_t slot) {
    // The slot count is a power of two, so the mask wraps the last slot round to 0: with 2048
    // slots, 2047 is followed by 0.
    return (slot + 1) & (table.records.size() - 1);
}

// The loop ends only at an empty slot, so the table must never be full; `addSymbolRecord` sees to
// that by growing it first.
void placeRecord(NodeRef record, std::uint32_t hash) {
    std::size_t slot = homeSlot(hash);
    while (table.records[slot])
        slot = nextSlot(slot);
    table.records[slot] = record;
    table.hashes[slot] = hash;
}

// After the swaps the local vectors hold the old contents. `shift` must be set before records are
// placed again, because `homeSlot` reads it. The stored hashes spare reading the names, and the
// records keep the references they already have.
void resizeTable(int bits) {
    std::vector<NodeRef> records(std::size_t(1) << bits, kNil);
    std::vector<std::uint32_t> hashes(records.size(), 0);
    records.swap(table.records);
    hashes.swap(table.hashes);
    table.shift = 32 - bits;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i]) placeRecord(records[i], hashes[i]);
}

void addSymbolRecord(NodeRef record, std::uint32_t hash) {
    // Adding the 1025th record to 2048 slots gives 2050 > 2048, so the table grows to 33 - 21 = 12
    // bits, or 4096 slots.
    if (2 * (table.count + 1) > table.records.size()) resizeTable(33 - table.shift);
    // The table holds its own reference to each record.
    addRef(record);
    placeRecord(record, hash);
    ++table.count;
}

// Byte-wise comparison of two texts, mapping protected characters back when asked.
int compareTexts(const char* a, std::size_t la, const char* b, std::size_t lb, bool ignoreCase,
                 bool unprotect) {
    // The common length is compared first and the lengths decide only when it is equal: "ab"
    // against "abc" gives -1. Callers should use the sign, not the size, of the result.
    std::size_t n = la < lb ? la : lb;
    if (!unprotect) {
        if (ignoreCase) {
            int r = compareIgnoringCase(a, b, n);
            if (r) return r;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                // Bytes count as signed, so those above 127 sort before ASCII: 0xE9 is -23, and
                // against "a" (97) the result is -120.
                int d = int(static_cast<signed char>(a[i])) - int(static_cast<signed char>(b[i]));
                if (d) return d;
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            char ca = unprotectChar(a[i]), cb = unprotectChar(b[i]);
            if (ca == cb) continue;
            if (ignoreCase) {
                // The mapped characters exist only in these two locals, so they are compared one
                // at a time. Letters that differ only in case give 0 and the loop goes on.
                int r = compareIgnoringCase(&ca, &cb, 1);
                if (r) return r;
            } else {
                return int(static_cast<signed char>(ca)) - int(static_cast<signed char>(cb));
            }
        }
    }
    return int(la) - int(lb);
}

// Accepts string nodes only and ends the program for others, so callers turn numbers and case
// words into strings with `toWord` first.
int compareWordTexts(NodeRef a, NodeRef b, bool ignoreCase) {
    std::uint16_t ta = nodeType(a), tb = nodeType(b);
    if (!(ta & FlagString) || !(tb & FlagString)) fatalExit(1);
    if (ta == PlainString && tb == PlainString && stringChars(a) == stringChars(b) &&
        stringLength(a) == stringLength(b))
        return 0;
    // One escaped side is enough to map both, so that an escaped delimiter compares equal to the
    // same character typed plainly.
    bool unprotect = (ta & FlagEscaped) || (tb & FlagEscaped);
    return compareTexts(stringChars(a), stringLength(a), stringChars(b), stringLength(b),
                        ignoreCase, unprotect);
}

// The record and its first case word point at each other, so the record is made first with an
// empty case word list and the list is attached afterwards. The flags need an Integer node of
// their own, because `setFlags` changes it in place.
NodeRef newSymbolRecord(NodeRef canonical, NodeRef written, NodeRef& caseWord) {
    // Built back to front: case word list, flags, plist, value, procedure, canonical.
    NodeRef flags = makeFreshInteger(0);
    NodeRef record = cons(canonical, cons(gUnbound, cons(gUnbound, cons(kNil, cons(flags, kNil)))));
    caseWord = makeCaseWord(written, record);
    NodeRef flagsCell = detail::cell(caseWord, 5);
    setRest(flagsCell, cons(caseWord, kNil));
    return record;
}

// An escaped form never equals an unescaped one, even if both show the same text. Letter case
// counts here, since each spelling has its own case word.
bool sameWrittenForm(NodeRef a, NodeRef b) {
    bool ea = nodeType(a) & FlagEscaped, eb = nodeType(b) & FlagEscaped;
    if (ea != eb) return false;
    if (ea || (nodeType(a) == PlainString && nodeType(b) == PlainString))
        return stringView(a) == stringView(b); // equal texts: the same bytes
    return compareWordTexts(a, b, false) == 0;
}

// The word's canonical form (unprotected, folded as names are) into `out`; short words,
// the common case, need no allocation.
std::string_view canonicalForm(NodeRef word, std::string& out) {
    // The returned view points into `out` and is good only until `out` changes. Protected
    // characters are mapped back before folding, so escaped and plain spellings reach the same
    // record.
    const char* in = stringChars(word);
    const std::size_t length = stringLength(word);
    const unsigned char* lower = nameFoldingTable();
    out.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        out[i] = char(lower[isProtected(c) ? static_cast<unsigned char>(unprotectChar(in[i])) : c]);
    }
    return out;
}

// There are three outcomes. With "foo" known, "foo" returns its case word, "Foo" adds a case word
// to the same record, and "bar" makes a new record.
NodeRef internWordForm(NodeRef word) {
    static std::string buffer; // the interpreter runs on one thread
    const std::string_view canonical = canonicalForm(word, buffer);
    const std::uint32_t hash = hashText(canonical.data(), canonical.size());
    // Records are never taken out, so an empty slot proves that the name is absent.
    for (std::size_t slot = homeSlot(hash); table.records[slot]; slot = nextSlot(slot)) {
        NodeRef record = table.records[slot];
        // Canonical forms are plain lower-case texts: equal exactly when their bytes are.
        if (table.hashes[slot] != hash || stringView(first(record)) != canonical) continue;
        NodeRef flagsCell = rest(rest(rest(rest(record))));
        for (NodeRef c = rest(flagsCell); c; c = rest(c))
            if (sameWrittenForm(first(first(c)), word)) return first(c);
        NodeRef caseWord = makeCaseWord(word, record);
        // New forms go in at the front, which is why `anyCaseWordOf` finds the oldest at the end.
        setRest(flagsCell, cons(caseWord, rest(flagsCell)));
        return caseWord;
    }
    NodeRef text = makeString(canonical.data(), canonical.size(), PlainString);
    NodeRef caseWord;
    addSymbolRecord(newSymbolRecord(text, word, caseWord), hash);
    return caseWord;
}

// Priorities of 2 or less give tail primitives, 3 macros, 4 prefix ones and 5 upwards infix ones.
std::uint16_t primitiveKind(std::int16_t priority) {
    if (priority == 3) return PrimMacro;
    if (priority <= 2) return PrimTail;
    if (priority == 4) return PrimPrefix;
    return PrimInfix;
}

void installPrimitive(const char* name, const PrimitiveEntry& entry, std::uint32_t index) {
    NodeRef primitive = makePrimitiveNode(primitiveKind(entry.priority), index, entry.priority,
                                          entry.minArgs, entry.defaultArgs, entry.maxArgs);
    NodeRef written = makeStaticString(name);
    std::string folded;
    const std::string_view canonical = canonicalForm(written, folded);
    // A name already in canonical form uses one node for both roles; otherwise a folded string is
    // made beside it.
    NodeRef lower = canonical == stringView(written)
                        ? written
                        : makeString(canonical.data(), canonical.size(), PlainString);
    NodeRef caseWord;
    NodeRef record = newSymbolRecord(lower, written, caseWord);
    addSymbolRecord(record, hashText(canonical.data(), canonical.size()));
    setProcedure(caseWord, primitive);
    // Written directly: the flag counts are about what users mark, not the table.
    if (nodeType(primitive) == PrimMacro)
        node(first(detail::cell(caseWord, 5))).first |= std::uint32_t(ProcedureMacro);
}

// Takes a reference on behalf of a global, so that `freeIfUnreferenced` does not free a node the
// global still names.
NodeRef keep(NodeRef n) {
    addRef(n);
    return n;
}

BuiltinWord builtin(const char* english) {
    BuiltinWord w;
    w.english = keep(internText(english));
    // The alias stays kNil when there is none or when it equals the English word; `preferred`,
    // `matches` and `value` all test for that.
    if (const std::string* alias = localisedAlias(english); alias && *alias != english)
        w.alias = keep(internText(*alias));
    return w;
}

} // namespace

void initSymbolTable() {
    gEmptyWord = kNil; // a word of an earlier start, whose node memory has gone
    table = SymbolTable{};
    resizeTable(kInitialSlotBits);
}

std::size_t symbolSlotCount() {
    return table.records.size();
}

// Slots are renumbered when the table grows, so a `forEachSymbol` visitor must not intern new
// names: records could be missed or seen twice.
NodeRef symbolInSlot(std::size_t slot) {
    return table.records[slot];
}

// Returns Unbound for a value without a word form, such as a list. The temporary form is released
// only after interning, because a new case word may have taken it as its written form.
NodeRef internWord(NodeRef word) {
    NodeRef form = toWord(word);
    if (form == gUnbound) return gUnbound;
    NodeRef result = internWordForm(form);
    releaseWordForm(form, word);
    return result;
}

// A name computed into a buffer (`thing word "v :n`) is usually known already: its case
// word is found from the text itself, and a word is made only for a new written form.
NodeRef internText(std::string_view text) {
    static std::string folded; // the interpreter runs on one thread
    const unsigned char* fold = nameFoldingTable();
    // One pass folds and hashes; most computed names are in their canonical form already,
    // and only one that is not is copied folded.
    std::uint32_t hash = kHashStart;
    bool foldsDifferently = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned char f =
            fold[isProtected(c) ? static_cast<unsigned char>(unprotectChar(ch)) : c];
        hash = (hash ^ f) * kHashFactor;
        foldsDifferently |= f != c;
    }
    std::string_view canonical = text;
    if (foldsDifferently) {
        folded.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            folded[i] =
                char(fold[isProtected(c) ? static_cast<unsigned char>(unprotectChar(text[i])) : c]);
        }
        canonical = folded;
    }
    for (std::size_t slot = homeSlot(hash); table.records[slot]; slot = nextSlot(slot)) {
        NodeRef record = table.records[slot];
        if (table.hashes[slot] != hash || stringView(first(record)) != canonical) continue;
        for (NodeRef c = rest(rest(rest(rest(rest(record))))); c; c = rest(c)) {
            const NodeRef written = first(first(c));
            // The caller's text carries no type, so only a PlainString form can match here; an
            // escaped form with the same bytes is a different word.
            if (nodeType(written) == PlainString && stringView(written) == text) return first(c);
        }
        // The name is known but not in this spelling, so further probing is pointless and the slow
        // path below adds the case word.
        break;
    }
    NodeRef form = makeString(text.data(), text.size(), PlainString);
    NodeRef result = internWordForm(form);
    freeIfUnreferenced(form);
    return result;
}

NodeRef anyCaseWordOf(NodeRef record) {
    NodeRef c = rest(rest(rest(rest(rest(record)))));
    NodeRef last = kNil;
    for (; c; c = rest(c))
        last = first(c);
    return last;
}

int compareNumbers(NodeRef a, NodeRef b) {
    if (nodeType(a) == Integer && nodeType(b) == Integer) {
        // Integers are compared directly, since a subtraction could overflow at the ends of the
        // 32-bit range.
        std::int32_t x = integerValue(a), y = integerValue(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = numberValue(a), y = numberValue(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Cheap tests come first, then numbers, then text. If one side is a number node, the other is read
// as a number when it can be: 9 against the word "10" gives -1, though as text "9" sorts after
// "10". Two string words are compared as text even if both look numeric.
int compareWords(NodeRef a, NodeRef b, bool ignoreCase) {
    if (a == b) return 0;
    std::uint16_t ta = nodeType(a), tb = nodeType(b);
    if (!(ta & FlagWord) || !(tb & FlagWord)) return -9999;
    if (ta == CaseWord && tb == CaseWord && ignoreCase && symbolOf(a) == symbolOf(b)) return 0;
    if ((ta & FlagNumber) && (tb & FlagNumber)) return compareNumbers(a, b);
    if ((ta & FlagNumber) || (tb & FlagNumber)) {
        NodeRef other = (ta & FlagNumber) ? b : a;
        NodeRef number = toNumber(other);
        if (number != gUnbound) {
            int r = (ta & FlagNumber) ? compareNumbers(a, number) : compareNumbers(number, b);
            freeIfUnreferenced(number);
            return r;
        }
    }
    NodeRef wa = toWord(a), wb = toWord(b);
    int r = compareWordTexts(wa, wb, ignoreCase);
    releaseWordForm(wa, a);
    releaseWordForm(wb, b);
    return r;
}

bool wordsEqual(NodeRef a, NodeRef b, bool ignoreCase) {
    if (a == b) return true;
    if (nodeType(a) == PlainString && nodeType(b) == PlainString) {
        const std::size_t n = stringLength(a);
        if (stringLength(b) != n) return false;
        return ignoreCase ? compareIgnoringCase(stringChars(a), stringChars(b), n) == 0
                          : std::memcmp(stringChars(a), stringChars(b), n) == 0;
    }
    return compareWords(a, b, ignoreCase) == 0;
}

bool BuiltinWord::matches(NodeRef word) const {
    // The test on `alias` keeps a kNil word from matching a built-in word that has no alias.
    if (word == english || (word == alias && alias)) return true;
    if (nodeType(word) == CaseWord) {
        // Case words are equal ignoring case exactly when they share a symbol.
        NodeRef symbol = symbolOf(word);
        return symbol == symbolOf(english) || (alias && symbol == symbolOf(alias));
    }
    if (!(nodeType(word) & FlagWord)) return false;
    if (compareWords(word, english, true) == 0) return true;
    return alias && compareWords(word, alias, true) == 0;
}

// The English name wins when both have a value; the alias is asked only if the English one is
// unbound, and the result is Unbound if neither is set.
NodeRef BuiltinWord::value() const {
    NodeRef v = valueOf(english);
    if (v == gUnbound && alias) v = valueOf(alias);
    return v;
}

// Primitives go in first because `installPrimitive` adds a record without looking for one. Words
// interned later then find the record of a primitive of the same name. The local `table` is the
// primitive table and hides the symbol table.
void installBuiltins() {
    auto table = primitiveTable();
    for (std::uint32_t i = 0; i < table.size(); ++i)
        installPrimitive(table[i].name, table[i], i);
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const std::string* alias = localisedAlias(table[i].name);
        // No second record is made for a missing or identical alias, for infix primitives, or for
        // "?".
        if (!alias || *alias == table[i].name || table[i].priority >= 5 ||
            std::string_view(table[i].name) == "?")
            continue;
        // The alias has its own record and primitive node but the same index, so both names lead
        // to the same table entry.
        installPrimitive(alias->c_str(), table[i], i);
    }
    gEmptyWord = keep(internText("")); // from now on every empty string is this word
    gWords.trueWord = builtin("true");
    gWords.falseWord = builtin("false");
    gWords.to = builtin("to");
    gWords.end = builtin("end");
    gWords.toplevel = builtin("toplevel");
    gWords.system = builtin("system");
    gWords.error = builtin("error");
    gWords.redefp = builtin("redefp");
    gWords.caseignoredp = builtin("caseignoredp");
    gWords.erract = builtin("erract");
    gWords.printdepthlimit = builtin("printdepthlimit");
    gWords.printwidthlimit = builtin("printwidthlimit");
    gWords.startup = builtin("startup");
    // From here on the words are kept in one form only, with no alias looked up.
    gWords.openParen = keep(internText("("));
    gWords.closeParen = keep(internText(")"));
    gWords.minus = keep(internText("-"));
    gWords.unaryMinus = keep(internText("--"));
    gWords.question = keep(internText("?"));
    gWords.macro = keep(internText(".macro"));
    gWords.ifWord = keep(internText("if"));
    gWords.ifelse = keep(internText("ifelse"));
    gWords.pause = keep(internText("pause"));
    gWords.output = keep(internText("output"));
    gWords.stop = keep(internText("stop"));
}

} // namespace kestrel
