// Nodes: the one cell every Logo value and most interpreter bookkeeping is made of.
//
// A node is a packed 18-byte record: a 16-bit type word and a 32-bit reference count
// followed by three 32-bit slots. On this 64-bit host a slot that holds "a pointer"
// holds a 32-bit handle instead: a node handle (segment number in the high bits, index
// within the segment in the low ten bits), a text-block handle, an array-vector handle
// or a primitive-table index. Handle 0 is the null node, which is the empty list.
//
// Reference counting: constructors return floating nodes (count 0); whoever stores a
// node adds one; slot setters add the new reference before dropping the old one, so
// storing a node into the slot that already holds it is safe. Freeing is iterative
// through the release stack (and, once it is full, a chain through the waiting nodes' own
// counts), never recursive along a list or into an array.
#pragma once

#include <cstdint>
#include <cstring>

namespace kestrel {

using NodeRef = std::uint32_t;
constexpr NodeRef kNil = 0;

// Type words are sets of flag bits; code tests single bits to classify, whole values
// to dispatch.
enum NodeFlag : std::uint16_t {
    FlagTree = 0x8000,
    FlagEmpty = 0x4000,
    FlagAggregate = 0x2000,
    FlagList = 0x1000,
    FlagParsed = 0x0800,
    FlagArray = 0x0400,
    FlagWord = 0x0200,
    FlagNumber = 0x0100,
    FlagFloat = 0x0080,
    FlagPrim = 0x0040,
    FlagBar = 0x0020,
    FlagString = 0x0010,
    FlagEscaped = 0x0008,
    FlagPunct = 0x0004,
    FlagColon = 0x0002,
    FlagCase = 0x0001,
};

enum NodeType : std::uint16_t {
    Unbound = 0x0000,
    PrimPrefix = 0x0040,
    PrimMacro = 0x0042,
    PrimTail = 0x0044,
    PrimInfix = 0x0060,
    CaseWord = 0x0201,
    QuotedWord = 0x0204,
    ColonWord = 0x0206,
    PlainString = 0x0210,
    EscapedString = 0x0218,
    BarString = 0x0238,
    Integer = 0x0300,
    Float = 0x0380,
    ContinuationMark = 0x1080,
    Array = 0x2400,
    Pair = 0x3000,
    SourceLine = 0x3020,
    ParsedList = 0x3800,
    EmptyList = 0x7000,
    ProcTree = 0xB000,
};

#pragma pack(push, 1)
struct Node {
    std::uint16_t type;
    std::int32_t refCount;
    std::uint32_t first;
    std::uint32_t rest;
    std::uint32_t third;
};
#pragma pack(pop)
static_assert(sizeof(Node) == 18, "a node is 18 bytes");

constexpr int kNodesPerSegment = 1000;

// All segments lie end to end in one reserved address range, and a handle is the byte
// offset of its node there (its index times 18), so translation is a single addition
// that address arithmetic does for free. Segment s holds the nodes of index s*1000 to
// s*1000+999; segment 0 is never made, so no node has handle 0. 32-bit offsets reach
// 238 million nodes, 4.3 GB of node memory.
extern Node* gNodes;
extern NodeRef gUnbound;

inline Node& node(NodeRef n) {
    return *reinterpret_cast<Node*>(reinterpret_cast<char*>(gNodes) + n);
}
inline std::uint16_t nodeType(NodeRef n) {
    return n ? node(n).type : std::uint16_t(EmptyList);
}
inline bool isWord(NodeRef n) {
    return nodeType(n) & FlagWord;
}
inline bool isList(NodeRef n) {
    return nodeType(n) & FlagList;
}
inline bool isPairList(NodeRef n) {
    return n && (node(n).type & FlagList);
}
inline bool isNumber(NodeRef n) {
    return nodeType(n) & FlagNumber;
}
inline bool isString(NodeRef n) {
    return nodeType(n) & FlagString;
}
inline bool isArray(NodeRef n) {
    return nodeType(n) == Array;
}
inline bool isUnbound(NodeRef n) {
    return n == gUnbound;
}

inline NodeRef first(NodeRef n) {
    return node(n).first;
}
inline NodeRef rest(NodeRef n) {
    return node(n).rest;
}
inline NodeRef third(NodeRef n) {
    return node(n).third;
}

// ---- reference counting -------------------------------------------------------------

void releaseNode(NodeRef n);

inline void addRef(NodeRef n) {
    if (n) ++node(n).refCount;
}
inline void dropRef(NodeRef n) {
    if (n && --node(n).refCount <= 0) releaseNode(n);
}
inline void unrefKeep(NodeRef n) {
    if (n) --node(n).refCount;
}
inline void freeIfUnreferenced(NodeRef n) {
    if (n && node(n).refCount <= 0) releaseNode(n);
}
inline NodeRef assignRef(NodeRef old, NodeRef fresh) {
    addRef(fresh);
    dropRef(old);
    return fresh;
}

// One reference to a node, dropped when the holder goes.
class HeldNode {
  public:
    explicit HeldNode(NodeRef n) : node_(n) { addRef(node_); }
    ~HeldNode() { dropRef(node_); }
    HeldNode(const HeldNode&) = delete;
    HeldNode& operator=(const HeldNode&) = delete;

    NodeRef get() const { return node_; }
    // Holds another node instead (a replacement taken from the error action).
    void replace(NodeRef n) { node_ = assignRef(node_, n); }
    // Lets go of the node now (it is freed if nothing else holds it).
    void drop() {
        dropRef(node_);
        node_ = kNil;
    }

  private:
    NodeRef node_;
};

// Outputs `result` after letting go of the held inputs, which may be all that keeps it.
template <typename... Held> NodeRef handOver(NodeRef result, Held&... inputs) {
    addRef(result);
    (inputs.drop(), ...);
    unrefKeep(result);
    return result;
}

inline void setFirst(NodeRef n, NodeRef v) {
    addRef(v);
    NodeRef old = node(n).first;
    node(n).first = v;
    dropRef(old);
}
inline void setRest(NodeRef n, NodeRef v) {
    addRef(v);
    NodeRef old = node(n).rest;
    node(n).rest = v;
    dropRef(old);
}
inline void setThird(NodeRef n, NodeRef v) {
    addRef(v);
    NodeRef old = node(n).third;
    node(n).third = v;
    dropRef(old);
}

// ---- allocation ---------------------------------------------------------------------

struct NodeCounters {
    std::uint32_t segments = 0;
    std::uint32_t inUse = 0;
    std::uint32_t highWater = 0;
};

// Sets up the release stack and the segment table; must run before any node is made.
void initNodeMemory(int releaseStackSize);
void shutdownNodeMemory();
// Caps the number of segments (0: no cap), and text memory at as many bytes as those
// segments hold, so that running out of nodes or text can be tested.
void setSegmentLimit(std::uint32_t segments);
std::uint32_t segmentLimit();
const NodeCounters& nodeCounters();
// Outputs [in-use high-water] and resets the high-water mark (the `nodes` primitive).
NodeRef nodesReport();
// Walks the free list: every node on it lies in a made segment and is free, and with the
// nodes in use the list accounts for every node made. A description of the first fault
// found, or null when the memory is consistent.
const char* nodeMemoryFault();

namespace detail {
extern NodeRef gFreeList;
extern NodeCounters gCounters;
NodeRef newNodeAfterGrowing(std::uint16_t type);
} // namespace detail

// Takes a node off the free list; the list runs dry only once per segment.
inline NodeRef newNode(std::uint16_t type) {
    NodeRef n = detail::gFreeList;
    if (!n) return detail::newNodeAfterGrowing(type);
    Node& x = node(n);
    detail::gFreeList = x.rest;
    x.type = type;
    x.refCount = 0;
    x.first = x.rest = x.third = 0;
    if (++detail::gCounters.inUse > detail::gCounters.highWater)
        detail::gCounters.highWater = detail::gCounters.inUse;
    return n;
}

// True when a node can be made without adding a segment, which could run out of memory.
inline bool nodeAtHand() {
    return detail::gFreeList != kNil;
}

// The reserve freed when memory runs out, so that the error can still be reported: 50
// pairs, and a part of the text memory limit held back (see holdTextReserve).
void buildMemoryReserve();
void freeMemoryReserve();
bool memoryReserveMissing();

// ---- constructors -------------------------------------------------------------------

// A node of the type holding x and y in its first two slots.
inline NodeRef makeLinked(std::uint16_t type, NodeRef x, NodeRef y) {
    // Hold the parts while allocating: running out of nodes must not free them.
    addRef(x);
    addRef(y);
    NodeRef n = newNode(type);
    node(n).first = x;
    node(n).rest = y;
    return n;
}
inline NodeRef cons(NodeRef x, NodeRef y) {
    return makeLinked(Pair, x, y);
}
// Builds a new list front to back, holding it while it grows.
class ListBuilder {
  public:
    ListBuilder() = default;
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;
    ~ListBuilder() { dropRef(head_); }
    void append(NodeRef value) {
        addRef(value); // held first: running out of nodes must not free it
        NodeRef cell = newNode(Pair);
        Node& c = node(cell);
        c.first = value;
        c.refCount = 1; // held by the cell before it, or by the builder
        link(cell);
    }
    // Appends the elements of the list from p on, stopping before the cell `end` (the
    // empty list: at the end) or after `most` elements; returns where it stopped. Copying
    // a spine is what most list primitives do, so cells come straight off the free list
    // and are counted once, and callers check for a stop between pieces. A piece also
    // ends where a segment is used up, so that running out of nodes stops the copy while
    // the memory reserve still lets the error be reported.
    NodeRef appendElements(NodeRef p, NodeRef end, std::uint32_t most) {
        std::uint32_t made = 0;
        // Kept in locals: node memory and the builder's fields could alias, which would
        // make every store to a cell reload them.
        NodeRef free = detail::gFreeList;
        NodeRef last = tail_;
        for (; p != end && isPairList(p) && made < most; p = node(p).rest) {
            if (!free) { // the segment is used up: the ordinary path adds one, and the
                         // caller sees between pieces whether memory ran out instead
                tail_ = last;
                countMade(free, made);
                append(node(p).first);
                return node(p).rest;
            }
            const NodeRef value = node(p).first;
            addRef(value);
            const NodeRef cell = free;
            Node& c = node(cell);
            free = c.rest;
            c = Node{Pair, 1, value, kNil, kNil}; // held by the cell before it, or the builder
            if (last)
                node(last).rest = cell;
            else
                head_ = cell;
            last = cell;
            ++made;
        }
        tail_ = last;
        countMade(free, made);
        return p;
    }
    NodeRef head() const { return head_; }
    NodeRef tail() const { return tail_; }
    // The list built so far, floating; the builder is empty afterwards.
    NodeRef take() {
        NodeRef h = head_;
        unrefKeep(h);
        head_ = tail_ = kNil;
        return h;
    }

  private:
    void link(NodeRef cell) {
        if (tail_)
            node(tail_).rest = cell;
        else
            head_ = cell;
        tail_ = cell;
    }
    static void countMade(NodeRef free, std::uint32_t& made) {
        detail::gFreeList = free;
        detail::gCounters.inUse += made;
        if (detail::gCounters.inUse > detail::gCounters.highWater)
            detail::gCounters.highWater = detail::gCounters.inUse;
        made = 0;
    }
    NodeRef head_ = kNil;
    NodeRef tail_ = kNil;
};

NodeRef makeList(NodeRef a);
NodeRef makeList(NodeRef a, NodeRef b);
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c);
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c, NodeRef d);
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c, NodeRef d, NodeRef e);
void pushList(NodeRef value, NodeRef& list);
void pushRaw(std::uint32_t raw, NodeRef& list);
void popList(NodeRef& list);

// An Integer node of its own, for the rare integer that is changed in place (symbol flags).
NodeRef makeFreshInteger(std::int32_t v);
namespace detail {
constexpr std::int32_t kSmallIntegerMin = -128, kSmallIntegerMax = 1023;
extern NodeRef gSmallIntegers[];
extern bool gSmallIntegersReady;
} // namespace detail
// An Integer node; the small ones are shared, made once.
inline NodeRef makeInteger(std::int32_t v) {
    if (v >= detail::kSmallIntegerMin && v <= detail::kSmallIntegerMax &&
        detail::gSmallIntegersReady)
        return detail::gSmallIntegers[v - detail::kSmallIntegerMin];
    return makeFreshInteger(v);
}
NodeRef makeFloat(double v);
inline std::int32_t integerValue(NodeRef n) {
    return std::int32_t(node(n).first);
}
inline double floatValue(NodeRef n) {
    std::uint64_t bits = std::uint64_t(node(n).first) | (std::uint64_t(node(n).rest) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
// Either kind of number as a double.
inline double numberValue(NodeRef n) {
    return nodeType(n) == Float ? floatValue(n) : double(integerValue(n));
}

NodeRef makeArray(std::int32_t size);
NodeRef makeQuoted(NodeRef word);
NodeRef makeColon(NodeRef word);
NodeRef makeCaseWord(NodeRef spelled, NodeRef symbol);
NodeRef makeSourceLine(NodeRef parsedLine, NodeRef sourceLine);
NodeRef makeParsedListNode(NodeRef list, NodeRef parsed);
NodeRef makeContinuationMark(std::uint32_t label, NodeRef data);
NodeRef quoteIfNeeded(NodeRef value);

std::int32_t listLength(NodeRef list);
NodeRef reverseInPlace(NodeRef list);

// Array slots: first = size, rest = origin, third = vector handle.
inline std::int32_t arraySize(NodeRef a) {
    return std::int32_t(node(a).first);
}
inline std::int32_t arrayOrigin(NodeRef a) {
    return std::int32_t(node(a).rest);
}
NodeRef* arrayElements(NodeRef a);

// ---- primitive nodes ----------------------------------------------------------------

NodeRef makePrimitiveNode(std::uint16_t kind, std::uint32_t tableIndex, std::int16_t priority,
                          std::int16_t minArgs, std::int16_t defaultArgs, std::int16_t maxArgs);
inline std::uint32_t primitiveIndex(NodeRef p) {
    return node(p).first;
}
inline std::int16_t primitivePriority(NodeRef p) {
    return std::int16_t(node(p).rest & 0xffff);
}
inline std::int16_t primitiveMin(NodeRef p) {
    return std::int16_t(node(p).rest >> 16);
}
inline std::int16_t primitiveDefault(NodeRef p) {
    return std::int16_t(node(p).third & 0xffff);
}
inline std::int16_t primitiveMax(NodeRef p) {
    return std::int16_t(node(p).third >> 16);
}

} // namespace kestrel
