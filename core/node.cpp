#include "core/node.h"

#include "core/errors.h"
#include "core/strings.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace kestrel {

Node* gNodes = nullptr;
NodeRef gUnbound = kNil;
NodeRef detail::gFreeList = kNil;
NodeRef detail::gSmallIntegers[detail::kSmallIntegerMax - detail::kSmallIntegerMin + 1] = {};
bool detail::gSmallIntegersReady = false;
NodeCounters detail::gCounters;

namespace {

// The node range is reserved once without backing; each new segment's pages are made
// usable as it is added, and the kernel supplies them zeroed on first touch.
std::size_t reservedSegments = 0;
std::size_t usableBytes = 0; // from the start of the range, rounded to whole pages

bool reserveNodeRange() {
    if (gNodes) return true;
    // As much of the 32-bit handle space as the host lets us reserve.
    constexpr std::size_t kSegmentBytes = kNodesPerSegment * sizeof(Node);
    for (std::size_t segments = (std::size_t(1) << 32) / kSegmentBytes; segments >= 1024;
         segments /= 2) {
        void* range = mmap(nullptr, segments * kSegmentBytes, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED) {
            gNodes = static_cast<Node*>(range);
            reservedSegments = segments;
            return true;
        }
    }
    return false;
}

bool makeUsable(std::size_t endByte) {
    if (endByte <= usableBytes) return true;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t end = (endByte + page - 1) / page * page;
    char* base = reinterpret_cast<char*>(gNodes);
    if (mprotect(base + usableBytes, end - usableBytes, PROT_READ | PROT_WRITE) != 0) return false;
    usableBytes = end;
    return true;
}

std::uint32_t segmentsMade = 1; // segment 0 stays unmade
NodeRef& freeList = detail::gFreeList;
NodeCounters& counters = detail::gCounters;
std::uint32_t segmentCap = 0;

std::vector<NodeRef> releaseStack;
std::size_t releaseStackCapacity = 8192;

NodeRef memoryReserve = kNil;
constexpr int kReservePairs = 50;

// Array vectors live outside node memory; an array node holds a handle to its vector.
std::vector<NodeRef*> arrayVectors{nullptr};
std::vector<std::uint32_t> freeArrayHandles;

bool addSegment() {
    if (segmentCap && counters.segments >= segmentCap) return false;
    if (!reserveNodeRange() || segmentsMade >= reservedSegments) return false;
    const std::size_t start = std::size_t(segmentsMade) * kNodesPerSegment;
    if (!makeUsable((start + kNodesPerSegment) * sizeof(Node))) return false;
    ++segmentsMade;
    ++counters.segments;
    // Pushed in address order, so the last node of the segment is handed out first.
    for (std::size_t i = start; i < start + kNodesPerSegment; ++i) {
        Node& n = gNodes[i];
        n.type = Unbound;
        n.refCount = 0;
        n.first = n.third = 0;
        n.rest = freeList;
        freeList = NodeRef(i * sizeof(Node)); // the handle is the node's byte offset
    }
    return true;
}

std::uint32_t allocateArrayVector(std::int32_t size) {
    auto* elements = static_cast<NodeRef*>(std::calloc(std::size_t(size), sizeof(NodeRef)));
    if (!elements) return 0;
    if (!freeArrayHandles.empty()) {
        std::uint32_t h = freeArrayHandles.back();
        freeArrayHandles.pop_back();
        arrayVectors[h] = elements;
        return h;
    }
    arrayVectors.push_back(elements);
    return std::uint32_t(arrayVectors.size() - 1);
}

void freeArrayVector(std::uint32_t handle) {
    std::free(arrayVectors[handle]);
    arrayVectors[handle] = nullptr;
    freeArrayHandles.push_back(handle);
}

void putOnFreeList(NodeRef n) {
    Node& x = node(n);
    x.type = Unbound;
    x.refCount = 0;
    x.rest = freeList;
    freeList = n;
    --counters.inUse;
}

// Unreferenced nodes still to be freed once the release stack is full, chained through
// their reference counts: a node waiting here is held by nothing, so the field is free.
// Freeing therefore never leaves a node behind, however wide or deep the structure.
NodeRef waitingChain = kNil;

// Drops a child's reference. A child left unreferenced is freed at once when it is a leaf
// and otherwise waits on the release stack, or on the waiting chain when the stack is full.
inline void releaseUnreferenced(NodeRef child) {
    const std::uint16_t type = node(child).type;
    if (type == Integer || type == Float) {
        putOnFreeList(child);
    } else if (releaseStack.size() < releaseStackCapacity) {
        releaseStack.push_back(child);
    } else {
        node(child).refCount = std::int32_t(waitingChain);
        waitingChain = child;
    }
}

// The next node waiting to be freed, or nil.
inline NodeRef nextWaiting() {
    if (!releaseStack.empty()) {
        const NodeRef n = releaseStack.back();
        releaseStack.pop_back();
        return n;
    }
    const NodeRef n = waitingChain;
    if (n) {
        waitingChain = NodeRef(node(n).refCount);
        node(n).refCount = 0;
    }
    return n;
}

// An array's elements wait like any other children, so that a chain of arrays nested
// arbitrarily deep is freed without recursion.
void releaseArrayElements(Node& a) {
    std::uint32_t handle = a.third;
    if (!handle) return;
    NodeRef* elements = arrayVectors[handle];
    for (std::int32_t i = 0; i < std::int32_t(a.first); ++i) {
        NodeRef e = elements[i];
        if (e && --node(e).refCount <= 0) releaseUnreferenced(e);
    }
    freeArrayVector(handle);
}

inline void releaseChild(NodeRef child) {
    if (child && --node(child).refCount <= 0) releaseUnreferenced(child);
}

inline bool holdsNodes(std::uint16_t type) {
    if (type == Pair) return true; // by far the most common
    switch (type) {
    case CaseWord:
    case QuotedWord:
    case ColonWord:
    case Pair:
    case SourceLine:
    case ParsedList:
    case ProcTree: return true;
    default: return false;
    }
}

// Drops a child's reference for releaseSpine: a number left unreferenced joins the
// spine's local free list, anything else waits as in releaseUnreferenced.
inline void releaseSpineChild(NodeRef child, NodeRef& free, std::uint32_t& freed) {
    Node& c = node(child);
    if (--c.refCount > 0) return;
    if (c.type == Integer || c.type == Float) {
        c.type = Unbound;
        c.refCount = 0;
        c.rest = free;
        free = child;
        ++freed;
    } else if (releaseStack.size() < releaseStackCapacity) {
        releaseStack.push_back(child);
    } else {
        c.refCount = std::int32_t(waitingChain);
        waitingChain = child;
    }
}

// Frees the list cell n, whose count is 0, and the cells after it that each only the
// one before held: long spines are what programs free most, so the free list and the
// count stay in registers for the whole run. Outputs the node after the run when it was
// left unreferenced but is not a plain cell, for the general walk; nil otherwise.
NodeRef releaseSpine(NodeRef n) {
    NodeRef free = freeList;
    std::uint32_t freed = 0;
    NodeRef next = kNil;
    for (;;) {
        Node& x = node(n);
        const NodeRef head = x.first, tail = x.rest, extra = x.third;
        x.type = Unbound;
        x.refCount = 0;
        x.rest = free;
        free = n;
        ++freed;
        if (extra) releaseSpineChild(extra, free, freed);
        if (head) releaseSpineChild(head, free, freed);
        if (!tail || --node(tail).refCount > 0) break;
        if (node(tail).type != Pair) {
            next = tail;
            break;
        }
        n = tail;
    }
    freeList = free;
    counters.inUse -= freed;
    return next;
}

// A string and its share of the text block; out of line, so that freeing a number or a
// list cell needs no stack frame.
[[gnu::noinline]] void releaseString(NodeRef n) {
    releaseTextShare(node(n).rest);
    putOnFreeList(n);
}

// Frees one node whose count is 0 and everything that waits after it. A list's rest is
// followed in the loop itself, so a long list costs no stack traffic. Never nested: nothing
// it calls frees nodes.
void releaseOne(NodeRef n) {
    for (;;) {
        Node& x = node(n);
        const std::uint16_t type = x.type;
        NodeRef next = kNil;
        if (type == Pair) {
            next = releaseSpine(n);
        } else if (holdsNodes(type)) {
            const NodeRef head = x.first, tail = x.rest, extra = x.third;
            putOnFreeList(n);
            releaseChild(extra);
            releaseChild(head);
            if (tail && --node(tail).refCount <= 0) {
                if (holdsNodes(node(tail).type))
                    next = tail;
                else
                    releaseUnreferenced(tail);
            }
        } else if (type == Unbound) {
            x.refCount = 10000;
        } else if (type == PlainString || type == EscapedString || type == BarString) {
            releaseTextShare(x.rest);
            putOnFreeList(n);
        } else if (type == ContinuationMark) {
            const NodeRef tail = x.rest;
            putOnFreeList(n);
            releaseChild(tail);
        } else if (type == Array) {
            releaseArrayElements(x);
            putOnFreeList(n);
        } else { // primitives and numbers hold nothing
            putOnFreeList(n);
        }
        if (next) {
            n = next;
            continue;
        }
        n = nextWaiting();
        if (!n) return;
    }
}

} // namespace

namespace {

// Small integers are made once and shared: numbers never change in place, and loops
// compute them all the time.
constexpr std::int32_t kSmallIntegerMin = detail::kSmallIntegerMin;
constexpr std::int32_t kSmallIntegerMax = detail::kSmallIntegerMax;
NodeRef* const smallIntegers = detail::gSmallIntegers;
bool& smallIntegersReady = detail::gSmallIntegersReady;

void makeSmallIntegers() {
    for (std::int32_t v = kSmallIntegerMin; v <= kSmallIntegerMax; ++v) {
        NodeRef n = makeFreshInteger(v);
        node(n).refCount = 1 << 30; // held for good
        smallIntegers[v - kSmallIntegerMin] = n;
    }
    smallIntegersReady = true;
}

} // namespace

void releaseNode(NodeRef n) {
    if (!n) return;
    const std::uint16_t type = node(n).type;
    if (type == Integer || type == Float) { // the numbers arithmetic makes and drops
        putOnFreeList(n);
        return;
    }
    // A list cell whose element and rest live on, as when a variable stepping down a list
    // lets go of the cell it passed: freed here, without the general walk.
    if (type == Pair) {
        const Node& x = node(n);
        const NodeRef head = x.first, tail = x.rest;
        if (!x.third && (!head || node(head).refCount > 1) && (!tail || node(tail).refCount > 1)) {
            putOnFreeList(n);
            if (head) --node(head).refCount;
            if (tail) --node(tail).refCount;
            return;
        }
    } else if (type & FlagString) { // the words text primitives make and drop hold no node
        releaseString(n);
        return;
    } else if (n == gUnbound) {
        node(n).refCount = 10000;
        return;
    }
    releaseOne(n);
}

void initNodeMemory(int releaseStackSize) {
    releaseStackCapacity = releaseStackSize > 0 ? std::size_t(releaseStackSize) : 8192;
    releaseStack.reserve(releaseStackCapacity);
    gUnbound = newNode(Unbound);
    node(gUnbound).refCount = 10000;
    makeSmallIntegers();
}

void shutdownNodeMemory() {
    // Everything ends together: free the storage wholesale instead of node by node.
    releaseStack.clear();
    releaseStack.shrink_to_fit();
    waitingChain = kNil;
    memoryReserve = kNil;
    for (NodeRef*& elements : arrayVectors) {
        std::free(elements);
        elements = nullptr;
    }
    arrayVectors.assign(1, nullptr);
    freeArrayHandles.clear();
    freeAllTextBlocks();
    // The range stays reserved for the next start; its pages go back to the system.
    if (gNodes && usableBytes) {
        madvise(gNodes, usableBytes, MADV_DONTNEED);
        mprotect(gNodes, usableBytes, PROT_NONE);
    }
    usableBytes = 0;
    segmentsMade = 1;
    freeList = kNil;
    counters = {};
    smallIntegersReady = false;
}

void setSegmentLimit(std::uint32_t segments) {
    segmentCap = segments;
    setTextMemoryLimit(std::size_t(segments) * kNodesPerSegment * sizeof(Node));
}

std::uint32_t segmentLimit() {
    return segmentCap;
}

const NodeCounters& nodeCounters() {
    return counters;
}

NodeRef nodesReport() {
    // Read both figures before the report's own nodes change them.
    const std::int32_t inUse = std::int32_t(counters.inUse);
    const std::int32_t highWater = std::int32_t(counters.highWater);
    NodeRef second = makeInteger(highWater);
    NodeRef report = makeList(makeInteger(inUse), second);
    counters.highWater = counters.inUse;
    return report;
}

const char* nodeMemoryFault() {
    const std::size_t made = std::size_t(counters.segments) * kNodesPerSegment;
    const std::size_t firstHandle = std::size_t(kNodesPerSegment) * sizeof(Node);
    const std::size_t endHandle = std::size_t(segmentsMade) * kNodesPerSegment * sizeof(Node);
    std::size_t free = 0;
    for (NodeRef p = freeList; p; p = node(p).rest) {
        if (p % sizeof(Node) != 0 || p < firstHandle || p >= endHandle)
            return "a free-list link outside the made segments";
        if (node(p).type != Unbound || node(p).refCount != 0)
            return "a node on the free list is in use";
        if (++free > made) return "the free list runs in a cycle";
    }
    if (free + counters.inUse != made)
        return "the count of nodes in use disagrees with the free list";
    return nullptr;
}

NodeRef detail::newNodeAfterGrowing(std::uint16_t type) {
    addSegment();
    if (!freeList) {
        raiseError(ErrorKind::OutOfMemory, kNil); // frees the reserve first
        if (!freeList) raiseError(ErrorKind::OutOfMemoryFatal, kNil);
    }
    return newNode(type);
}

void buildMemoryReserve() {
    holdTextReserve();
    if (memoryReserve) return;
    NodeRef chain = kNil;
    for (int i = 0; i < kReservePairs; ++i)
        chain = cons(kNil, chain);
    memoryReserve = chain;
    addRef(memoryReserve);
}

void freeMemoryReserve() {
    releaseTextReserve();
    NodeRef chain = memoryReserve;
    memoryReserve = kNil;
    dropRef(chain);
}

bool memoryReserveMissing() {
    return memoryReserve == kNil || textReserveReleased();
}

NodeRef makeList(NodeRef a) {
    return cons(a, kNil);
}
NodeRef makeList(NodeRef a, NodeRef b) {
    return cons(a, makeList(b));
}
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c) {
    return cons(a, makeList(b, c));
}
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c, NodeRef d) {
    return cons(a, makeList(b, c, d));
}
NodeRef makeList(NodeRef a, NodeRef b, NodeRef c, NodeRef d, NodeRef e) {
    return cons(a, makeList(b, c, d, e));
}

void pushList(NodeRef value, NodeRef& list) {
    NodeRef head = cons(value, list);
    addRef(head);
    dropRef(list); // the new head holds the old list now
    list = head;
}

void pushRaw(std::uint32_t raw, NodeRef& list) {
    addRef(list);
    NodeRef head = newNode(Pair);
    node(head).first = raw;
    node(head).rest = list;
    node(head).type = ContinuationMark; // raw first slot: never released as a node
    addRef(head);
    dropRef(list);
    list = head;
}

void popList(NodeRef& list) {
    NodeRef head = list;
    if (!head) return;
    NodeRef next = node(head).rest;
    if (node(head).refCount <= 1) {
        // The variable held the last reference: the head's reference to the rest passes on.
        node(head).rest = kNil;
        node(head).refCount = 0;
        releaseNode(head);
        list = next;
    } else {
        addRef(next);
        --node(head).refCount;
        list = next;
    }
}

NodeRef makeFreshInteger(std::int32_t v) {
    NodeRef n = newNode(Integer);
    node(n).first = std::uint32_t(v);
    return n;
}

NodeRef makeFloat(double v) {
    NodeRef n = newNode(Float);
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    node(n).first = std::uint32_t(bits);
    node(n).rest = std::uint32_t(bits >> 32);
    return n;
}

NodeRef makeArray(std::int32_t size) {
    if (size < 0) size = 0;
    std::uint32_t handle = 0;
    if (size > 0) {
        handle = allocateArrayVector(size);
        if (!handle) {
            raiseError(ErrorKind::OutOfMemory, kNil);
            return gUnbound;
        }
    }
    NodeRef n = newNode(Array);
    node(n).first = std::uint32_t(size);
    node(n).rest = 1;
    node(n).third = handle;
    return n;
}

NodeRef* arrayElements(NodeRef a) {
    return arrayVectors[node(a).third];
}

static NodeRef makeWrapped(std::uint16_t type, NodeRef word) {
    addRef(word);
    NodeRef n = newNode(type);
    node(n).first = word;
    return n;
}

NodeRef makeQuoted(NodeRef word) {
    return makeWrapped(QuotedWord, word);
}
NodeRef makeColon(NodeRef word) {
    return makeWrapped(ColonWord, word);
}

NodeRef makeCaseWord(NodeRef spelled, NodeRef symbol) {
    NodeRef word = makeLinked(CaseWord, spelled, symbol);
    setThird(word, rest(rest(symbol))); // the value cell, for valueOf
    return word;
}

NodeRef makeSourceLine(NodeRef parsedLine, NodeRef sourceLine) {
    node(parsedLine).type = SourceLine;
    setThird(parsedLine, sourceLine);
    return parsedLine;
}

NodeRef makeParsedListNode(NodeRef list, NodeRef parsed) {
    setThird(list, parsed);
    node(list).type = ParsedList;
    return list;
}

NodeRef makeContinuationMark(std::uint32_t label, NodeRef data) {
    addRef(data);
    NodeRef n = newNode(ContinuationMark);
    node(n).first = label;
    node(n).rest = data;
    return n;
}

NodeRef quoteIfNeeded(NodeRef value) {
    if (value == gUnbound || (nodeType(value) & FlagAggregate)) return value;
    if (numberSyntax(value)) return value;
    return makeQuoted(value);
}

std::int32_t listLength(NodeRef list) {
    std::int32_t count = 0;
    for (; isPairList(list); list = rest(list))
        ++count;
    return count;
}

NodeRef reverseInPlace(NodeRef list) {
    // Consumes the caller's reference to the list. Relinking moves each rest reference
    // from one pair to the next; the old head takes over the caller's reference from its
    // new predecessor, and the new head, held by nothing now, is returned floating.
    NodeRef previous = kNil;
    while (list) {
        NodeRef next = node(list).rest;
        node(list).rest = previous;
        previous = list;
        list = next;
    }
    if (previous) --node(previous).refCount;
    return previous;
}

NodeRef makePrimitiveNode(std::uint16_t kind, std::uint32_t tableIndex, std::int16_t priority,
                          std::int16_t minArgs, std::int16_t defaultArgs, std::int16_t maxArgs) {
    NodeRef n = newNode(kind);
    node(n).first = tableIndex;
    node(n).rest =
        std::uint32_t(std::uint16_t(priority)) | (std::uint32_t(std::uint16_t(minArgs)) << 16);
    node(n).third =
        std::uint32_t(std::uint16_t(defaultArgs)) | (std::uint32_t(std::uint16_t(maxArgs)) << 16);
    return n;
}

} // namespace kestrel
