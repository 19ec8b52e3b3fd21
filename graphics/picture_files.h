// Saving the active area of the picture as a bitmap or GIF file, and loading such files
// into the picture: the work behind bitsave, gifsave, bitload and gifload, shared with
// the desktop's File menu.
//
// Each answers the Logo error kind of its failure (the result codes 1201 ... 1214, or
// OutOfMemory for an area too large to copy), or nothing when it succeeded; raising it
// is the caller's business. A loaded image lands with the turtle pixel at its bottom
// left, or at the top-left corner of the picture when it is wider or taller than half
// the surface; when the turtle does not project nothing is drawn and the load succeeds.
#pragma once

#include "core/errors.h"
#include "graphics/gif_file.h"

#include <filesystem>
#include <optional>

namespace kestrel::graphics {

struct LoadedSize {
    int width = 0;
    int height = 0;
};

std::optional<ErrorKind> saveBitmapFile(const std::filesystem::path& path, int bits);
std::optional<ErrorKind> saveGifFile(const std::filesystem::path& path, int bits,
                                     const GifFrameOptions& options);
// With size set, only the image's size is read into it and nothing is drawn.
std::optional<ErrorKind> loadBitmapFile(const std::filesystem::path& path,
                                        LoadedSize* size = nullptr);
std::optional<ErrorKind> loadGifFile(const std::filesystem::path& path, LoadedSize* size = nullptr);

// True when the name ends in ".gif", in any letter case.
bool isGifName(const std::filesystem::path& path);

} // namespace kestrel::graphics
