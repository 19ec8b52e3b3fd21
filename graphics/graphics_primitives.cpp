#include "graphics/graphics_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/texts.h"
#include "graphics/bmp_file.h"
#include "graphics/perspective_primitives.h"
#include "graphics/surface_primitives.h"
#include "graphics/turtle_primitives.h"
#include "graphics/turtle_world.h"

namespace kestrel {

void registerGraphicsPrimitives() {
    registerTurtlePrimitives();
    registerSurfacePrimitives();
    registerPerspectivePrimitives();
}

void finishGraphics(const std::string& picturePath) {
    if (picturePath.empty()) return;
    const graphics::BmpStatus status =
        graphics::writeBmp24(graphics::turtleWorld().surface().picture(), picturePath);
    if (!status.ok())
        host().showMessageBox(localise("Error"),
                              localise("Could not write the picture file") + " " +
                                  fromUtf8(picturePath)); // a path from the command line
}

} // namespace kestrel
