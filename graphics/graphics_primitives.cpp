/*
 * Ties the turtle-graphics layer to the rest of the program. One function installs the source of
 * the screen view and then the primitives of the graphics areas; the other writes the picture out
 * when a path was given. Both the view and the saved picture come from the surface owned by
 * turtleWorld().
 */
#include "graphics/graphics_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/texts.h"
#include "graphics/bitmap_primitives.h"
#include "graphics/bmp_file.h"
#include "graphics/gif_file.h"
#include "graphics/label_primitives.h"
#include "graphics/perspective_primitives.h"
#include "graphics/picture_file_primitives.h"
#include "graphics/picture_files.h"
#include "graphics/surface_primitives.h"
#include "graphics/turtle_primitives.h"
#include "graphics/turtle_world.h"
#include "graphics/window_primitives.h"
#include "prims/events.h"
#include "prims/workspace.h"

#include <system_error>

namespace kestrel {

namespace {

// The surface's zoom, scroll position and centre are the screen's view.
ScreenView surfaceView() {
    // Looked up on every call, so the view reflects the scroll, zoom and centre of that moment.
    graphics::Surface& surface = graphics::turtleWorld().surface();
    return {double(surface.scrollX()), double(surface.scrollY()), surface.zoom(),
            double(surface.centreX()), double(surface.centreY())};
}

} // namespace

void registerGraphicsPrimitives() {
    setScreenViewSource(surfaceView);
    registerTurtlePrimitives();
    registerSurfacePrimitives();
    registerBitmapPrimitives();
    registerPictureFilePrimitives();
    registerLabelPrimitives();
    registerWindowPrimitives();
    registerPerspectivePrimitives();
}

bool finishGraphics(const std::string& picturePath) {
    // No path means nothing was asked for, which counts as success.
    if (picturePath.empty()) return true;
    const std::filesystem::path path(picturePath);
    const graphics::Picture& picture = graphics::turtleWorld().surface().picture();
    // The file name picks the format. A GIF gets at most 256 colours and default options, so no
    // delay, loop count or transparent colour; a BMP covers the picture's full bounds.
    const auto bytes = graphics::isGifName(path)
                           ? graphics::encodeGif(graphics::gifImageOf(picture, 8), {})
                           : graphics::encodeBmp(picture, picture.bounds());
    // Written beside the target and renamed over it: a failure leaves the old picture.
    int systemError = 0;
    if (bytes && replaceFileContents(
                     picturePath,
                     std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     &systemError))
        return true;
    std::string text = localise("Could not write the picture file") + " " +
                       fromUtf8(picturePath); // a path from the command line
    // Stays 0 when encoding gave no bytes, since the write is then never tried; the message has no
    // system reason in that case.
    if (systemError) text += ": " + fromUtf8(std::generic_category().message(systemError));
    host().showMessageBox(localise("Error"), text);
    return false;
}

} // namespace kestrel
