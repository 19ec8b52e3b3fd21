// The GIF reader on arbitrary bytes; an image it accepts must encode and decode again
// to the same indices.
#include "graphics/gif_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::graphics;
    const GifReadResult read = decodeGif({data, size});
    if (!read.status.ok) return 0;
    const IndexedImage& image = *read.image;
    if (image.width > 0xFFFF || image.height > 0xFFFF) std::abort();
    const auto again = encodeGif(image, {});
    if (!again) std::abort();
    const GifReadResult back = decodeGif(*again);
    if (!back.status.ok || back.image->indices != image.indices) std::abort();
    return 0;
}
