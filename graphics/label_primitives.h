// label, labelsize, setlabelfont, labelfont and fontfacenames.
#pragma once

namespace kestrel {

void registerLabelPrimitives();

} // namespace kestrel
