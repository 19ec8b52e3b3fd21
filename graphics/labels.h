// Labels: text written into the picture at the turtle in the label font.
//
// The text's top-left reference point is the turtle's picture pixel; the text runs
// along the turtle's flat heading (heading 90 is horizontal, 0 runs upward), drawn in
// the pen colour, or the screen colour while the pen erases, with no background.
#pragma once

#include "graphics/label_text.h"

#include <string_view>

namespace kestrel::graphics {

class TurtleWorld;

// The escapement for a flat heading, in tenths of a degree: (360 - (heading - 90)) * 10.
std::int32_t escapementFor(double heading);

// text is UTF-8. Nothing happens when the turtle does not project.
void drawLabel(TurtleWorld& world, std::string_view utf8);
// [0 0] when no font can be made.
TextExtent labelExtent(std::string_view utf8);

} // namespace kestrel::graphics
