#include "graphics/graphics_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/texts.h"
#include "graphics/bitmap_primitives.h"
#include "graphics/bmp_file.h"
#include "graphics/gif_file.h"
#include "graphics/label_primitives.h"
#include "graphics/picture_file_primitives.h"
#include "graphics/picture_files.h"
#include "graphics/perspective_primitives.h"
#include "graphics/surface_primitives.h"
#include "graphics/turtle_primitives.h"
#include "graphics/turtle_world.h"
#include "graphics/window_primitives.h"

namespace kestrel {

void registerGraphicsPrimitives() {
    registerTurtlePrimitives();
    registerSurfacePrimitives();
    registerBitmapPrimitives();
    registerPictureFilePrimitives();
    registerLabelPrimitives();
    registerWindowPrimitives();
    registerPerspectivePrimitives();
}

void finishGraphics(const std::string& picturePath) {
    if (picturePath.empty()) return;
    const std::filesystem::path path(picturePath);
    const graphics::Picture& picture = graphics::turtleWorld().surface().picture();
    const bool written = graphics::isGifName(path) ? graphics::writeGif(picture, 8, {}, path).ok
                                                   : graphics::writeBmp(picture, path).ok();
    if (!written)
        host().showMessageBox(localise("Error"),
                              localise("Could not write the picture file") + " " +
                                  fromUtf8(picturePath)); // a path from the command line
}

} // namespace kestrel
