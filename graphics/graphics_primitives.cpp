#include "graphics/graphics_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/texts.h"
#include "graphics/bmp_file.h"
#include "graphics/perspective_primitives.h"
#include "graphics/surface_primitives.h"
#include "graphics/turtle_primitives.h"
#include "graphics/turtle_world.h"
#include "prims/events.h"

namespace kestrel {

namespace {

// The surface's zoom, scroll position and centre are the screen's view.
ScreenView surfaceView() {
    graphics::Surface& surface = graphics::turtleWorld().surface();
    return {double(surface.scrollX()), double(surface.scrollY()), surface.zoom(),
            double(surface.centreX()), double(surface.centreY())};
}

} // namespace

void registerGraphicsPrimitives() {
    setScreenViewSource(surfaceView);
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
