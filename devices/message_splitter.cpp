#include "devices/message_splitter.h"

#include <algorithm>

namespace kestrel::devices {

bool MessageSplitter::keep(std::string_view piece) {
    const std::size_t needed = held_.size() + piece.size();
    if (needed > limit_) {
        std::string().swap(held_);
        skipping_ = true;
        return false;
    }
    // Doubling, but never past the limit, so the buffer stays within it.
    if (needed > held_.capacity())
        held_.reserve(std::min(limit_, std::max(needed, 2 * held_.capacity())));
    held_.append(piece);
    return true;
}

} // namespace kestrel::devices
