// Splits a byte stream of NUL-ended messages, arriving in pieces of any size, into its
// messages.
//
// Invariants:
// - Every message handed on is the bytes between two NULs (or from the start), whatever
//   the pieces the bytes came in.
// - The unfinished message held never exceeds the limit: one that would outgrow it is
//   dropped, reported once (`feed` answers Overflowed), and the bytes up to its NUL are
//   skipped; the next message is whole again.
// - `finish` hands on what is held without its NUL (the peer closed mid-message), unless
//   that message was being skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel::devices {

class MessageSplitter {
  public:
    enum class Fed { Fine, Overflowed };

    explicit MessageSplitter(std::size_t limit) : limit_(limit) {}

    // Calls onMessage(std::string_view) for each message the bytes complete.
    template <typename OnMessage> Fed feed(std::string_view bytes, OnMessage onMessage) {
        Fed fed = Fed::Fine;
        while (!bytes.empty()) {
            const std::size_t nul = bytes.find('\0');
            if (!skipping_ && !keep(bytes.substr(0, nul))) fed = Fed::Overflowed;
            if (nul == std::string_view::npos) break;
            if (!skipping_) onMessage(std::string_view(held_));
            held_.clear();
            skipping_ = false;
            bytes.remove_prefix(nul + 1);
        }
        return fed;
    }

    template <typename OnMessage> void finish(OnMessage onMessage) {
        if (!held_.empty() && !skipping_) onMessage(std::string_view(held_));
        clear();
    }

    void clear() {
        held_.clear();
        skipping_ = false;
    }

    std::size_t heldBytes() const { return held_.size(); }
    std::size_t heldCapacity() const { return held_.capacity(); }

  private:
    // Adds to the unfinished message; false when it outgrew the limit and was dropped.
    bool keep(std::string_view piece);

    std::size_t limit_;
    std::string held_;
    bool skipping_ = false;
};

} // namespace kestrel::devices
