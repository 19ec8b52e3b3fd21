// The binding stack: the variables that procedures, templates and `local` have bound,
// each with the value it had before, innermost on top; a mark is a position in it.
// Shared by the dispatcher and the executor of compiled bodies, which bind and unwind
// on every call and so need it inline.
//
// Binding is shallow: a variable's value lives in its cell and the stack keeps the old
// one, so code that runs while a procedure is paused sees and changes its locals.
#pragma once

#include "core/debug_checks.h"
#include "core/errors.h"
#include "core/evaluator_registers.h"
#include "core/symbols.h"

#include <cstdlib>
#include <cstring>

namespace kestrel::eval {

// Copies a stack's entries to new storage and poisons and frees the old, so that a
// pointer kept into a stack across a push is caught (the debug build's check). The old
// storage stays when no new block can be had.
template <typename Entry>
void moveToNewStorage(Entry*& data, std::size_t size, std::size_t capacity) {
    auto* moved = static_cast<Entry*>(std::malloc(capacity * sizeof(Entry)));
    if (!moved) return;
    std::memcpy(moved, data, size * sizeof(Entry));
    std::memset(data, 0xdd, size * sizeof(Entry));
    std::free(data);
    data = moved;
}

// How many entries the stacks may hold: they count against the node budget, so a
// recursion that never ends runs out of memory as it would with node cells.
std::size_t stackLimit();

// The variables that procedures, templates and `local` have bound, each with the value it
// had before, innermost on top; a mark is a position in it. Names are symbols, which live
// as long as the workspace, so only the saved values are counted references. Like the
// control stack it counts against the node budget.
struct Binding {
    NodeRef name;
    NodeRef saved;
};

class BindingStack {
  public:
    ~BindingStack() { std::free(data_); }
    BindingMark top() const { return BindingMark(size_); }
    // True when the name is bound above the mark.
    bool boundAbove(NodeRef name, BindingMark mark) const {
        for (std::size_t i = size_; i > mark; --i) {
            NodeRef saved = data_[i - 1].name;
            if (saved == name || symbolOf(saved) == symbolOf(name)) return true;
        }
        return false;
    }
    // False when this binding is the first past the budget; it is kept all the same.
    bool push(NodeRef name, NodeRef saved) {
        if (size_ == capacity_ && !grow()) return false;
        if (stackMovesOnPush(size_, pushesSinceMove_)) move();
        addRef(saved);
        data_[size_++] = {name, saved};
        return size_ <= limit_;
    }
    // Binds the name to `value`, whose reference passes to the variable; the variable's
    // own reference to its old value passes to the stack, so nothing is counted. False as
    // for push.
    KESTREL_HOT bool pushMoving(NodeRef name, NodeRef value) {
        if (size_ == capacity_ && !grow()) {
            setValue(name, value);
            dropRef(value);
            return false;
        }
        if (stackMovesOnPush(size_, pushesSinceMove_)) move();
        NodeRef cell = third(name);
        data_[size_++] = {name, node(cell).first};
        node(cell).first = value;
        return size_ <= limit_;
    }
    // Puts back the saved values above the mark, each reference moving back to its
    // variable; the local value's reference is let go.
    void unwind(BindingMark mark) {
        while (size_ > mark) {
            const Binding b = data_[--size_];
            NodeRef cell = third(b.name);
            const NodeRef local = node(cell).first;
            node(cell).first = b.saved;
            dropRef(local);
        }
    }

  private:
    void move() { moveToNewStorage(data_, size_, capacity_); }
    bool grow() {
        if (!data_) limit_ = stackLimit();
        std::size_t capacity = capacity_ ? capacity_ * 2 : 1024;
        auto* data = static_cast<Binding*>(std::realloc(data_, capacity * sizeof(Binding)));
        if (!data) return false;
        data_ = data;
        capacity_ = capacity;
        return true;
    }
    Binding* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0, limit_ = 0, pushesSinceMove_ = 0;
};

extern BindingStack gBindings;

// Binds a procedure's formal to `value`, taking over the caller's reference to it. The
// first binding above the mark, the common case, needs no search for an earlier one and
// moves references instead of counting them.
KESTREL_HOT void bindFormal(NodeRef name, BindingMark mark, NodeRef value) {
    if (gBindings.top() != mark || gFlagCounts.variablesStepped) {
        bindVariable(name, mark);
        setValue(name, value);
        dropRef(value);
        return;
    }
    if (!gBindings.pushMoving(name, value)) raiseError(ErrorKind::OutOfMemory, kNil);
}

} // namespace kestrel::eval
