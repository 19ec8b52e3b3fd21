#include "graphics/graphics_primitives.h"

#include "core/codepage.h"
#include "core/host.h"
#include "core/texts.h"
#include "graphics/bmp_file.h"
#include "graphics/perspective_primitives.h"
#include "graphics/surface_primitives.h"
#include "graphics/turtle_primitives.h"
#include "graphics/turtle_world.h"
#include "prims/workspace.h"

#include <system_error>

namespace kestrel {

void registerGraphicsPrimitives() {
    registerTurtlePrimitives();
    registerSurfacePrimitives();
    registerPerspectivePrimitives();
}

bool finishGraphics(const std::string& picturePath) {
    if (picturePath.empty()) return true;
    const graphics::Picture& picture = graphics::turtleWorld().surface().picture();
    const auto bytes = graphics::encodeBmp24(picture, picture.bounds());
    // Written beside the target and renamed over it: a failure leaves the old picture.
    int systemError = 0;
    if (bytes && replaceFileContents(
                     picturePath,
                     std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     &systemError))
        return true;
    std::string text = localise("Could not write the picture file") + " " +
                       fromUtf8(picturePath); // a path from the command line
    if (systemError) text += ": " + fromUtf8(std::generic_category().message(systemError));
    host().showMessageBox(localise("Error"), text);
    return false;
}

} // namespace kestrel
