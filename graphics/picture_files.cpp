/*
 * Moves pictures between the turtle surface and bitmap or GIF files. A save takes the active
 * area's pixels and hands them to the format's writer; a load decodes the file first and draws
 * afterwards, so a file that fails to read leaves the picture as it was. Both formats share the
 * same capture and placement steps, and failures of the readers and writers become Logo error
 * kinds here.
 */
#include "graphics/picture_files.h"

#include "graphics/active_area.h"
#include "graphics/bitmaps.h"
#include "graphics/blit_ops.h"
#include "graphics/bmp_file.h"
#include "graphics/turtle_world.h"

#include <new>

namespace kestrel::graphics {

namespace {

// The active area's pixels: the picture itself when the area is the whole of it, else
// a copy in which parts beyond the picture show the screen colour.
struct AreaPicture {
    // Points either at the surface's own picture or into copy below, so an area holding a copy
    // must stay where it was filled: if moved, the pointer would still aim at the old object.
    const Picture* picture = nullptr;
    std::optional<Picture> copy;
};

bool takeActiveArea(AreaPicture& area) {
    Surface& surface = turtleWorld().surface();
    const PixelRect pixels = activePixels(surface);
    if (pixels == surface.picture().bounds()) {
        area.picture = &surface.picture();
        return true;
    }
    // Multiplied in 64 bits because two int sides can overflow: 65536 by 65536 is 4294967296. The
    // limit applies to copies only.
    if (std::int64_t{pixels.width()} * pixels.height() > kMaxBmpPixels) return false;
    try {
        area.copy = copyRect(surface.picture(), pixels, surface.screenColour().device);
    } catch (const std::bad_alloc&) {
        return false;
    }
    area.picture = &*area.copy;
    return true;
}

void placeInPicture(const Picture& image) {
    TurtleWorld& world = turtleWorld();
    Surface& surface = world.surface();
    PixelPoint topLeft{0, 0};
    if (image.width() <= surface.width() / 2 && image.height() <= surface.height() / 2) {
        const auto at = world.turtlePixel();
        if (!at) return;
        const PixelRect area = rectangleAt(*at, image.width(), image.height());
        topLeft = {area.left, area.top};
    }
    // The early return comes before this call, so a turtle that does not project makes neither
    // refreshTurtle call.
    world.refreshTurtle(false);
    Picture& picture = surface.picture();
    picture.notifyChanged(blit(image, picture, topLeft.x, topLeft.y, BlitOp::Copy));
    world.refreshTurtle(true);
}

ErrorKind bmpReadError(BmpError error) {
    switch (error) {
    case BmpError::CannotOpen: return ErrorKind::BmpOpen;
    case BmpError::NotWindowsBitmap: return ErrorKind::BmpNotBitmap;
    default: return ErrorKind::BmpCreate;
    }
}

} // namespace

std::optional<ErrorKind> saveBitmapFile(const std::filesystem::path& path, int bits) {
    AreaPicture area;
    if (!takeActiveArea(area)) return ErrorKind::OutOfMemory;
    const BmpStatus status = writeBmp(*area.picture, path, bits);
    if (status.ok()) return std::nullopt;
    return status.error == BmpError::CannotWrite ? ErrorKind::BmpWrite : ErrorKind::BmpOpen;
}

std::optional<ErrorKind> saveGifFile(const std::filesystem::path& path, int bits,
                                     const GifFrameOptions& options) {
    AreaPicture area;
    if (!takeActiveArea(area)) return ErrorKind::OutOfMemory;
    if (!writeGif(*area.picture, bits, options, path).ok) return ErrorKind::GifWrite;
    return std::nullopt;
}

std::optional<ErrorKind> loadBitmapFile(const std::filesystem::path& path, LoadedSize* size) {
    if (size) {
        const BmpSizeResult read = readBmpSize(path);
        // On failure the caller's size keeps its old values.
        if (!read.status.ok()) return bmpReadError(read.status.error);
        *size = {read.width, read.height};
        return std::nullopt;
    }
    const BmpReadResult read = readBmp(path);
    if (!read.status.ok()) return bmpReadError(read.status.error);
    placeInPicture(*read.picture);
    return std::nullopt;
}

std::optional<ErrorKind> loadGifFile(const std::filesystem::path& path, LoadedSize* size) {
    // The image is read even when only its size is wanted, so any read error fails a size query
    // too.
    const GifReadResult read = readGif(path);
    if (!read.status.ok) return ErrorKind::GifRead;
    if (size) {
        *size = {read.image->width, read.image->height};
        return std::nullopt;
    }
    placeInPicture(pictureOf(*read.image));
    return std::nullopt;
}

bool isGifName(const std::filesystem::path& path) {
    // The extension starts at the last dot and includes it: "a.b.GIF" gives ".GIF", which the loop
    // folds to ".gif".
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension == ".gif";
}

} // namespace kestrel::graphics
