// The bitmap file reader on arbitrary bytes; a picture it accepts must write back and
// read back the same.
#include "graphics/bmp_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::graphics;
    const BmpReadResult read = decodeBmp({data, size});
    if (!read.status.ok()) return 0;
    const auto again = encodeBmp(*read.picture, read.picture->bounds(), 24);
    if (!again) std::abort();
    const BmpReadResult back = decodeBmp(*again);
    if (!back.status.ok() ||
        !std::equal(back.picture->pixels().begin(), back.picture->pixels().end(),
                    read.picture->pixels().begin()))
        std::abort();
    return 0;
}
