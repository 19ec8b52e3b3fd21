// bitsave, bitload, bitloadsize, gifsave, gifload and gifsize.
#pragma once

namespace kestrel {

void registerPictureFilePrimitives();

} // namespace kestrel
