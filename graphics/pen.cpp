/*
 * Keeps a pen's mode code and erase flag in step, and derives the raster pen from the pen state
 * and two device colours.
 */
#include "graphics/pen.h"

namespace kestrel::graphics {

void setPenMode(PenState& pen, PenMode mode) {
    switch (mode) {
    case PenMode::Paint:
        pen.modeCode = kPenCodePaint;
        pen.erase = false;
        break;
    case PenMode::Reverse:
        pen.modeCode = kPenCodeReverse;
        pen.erase = false;
        break;
    case PenMode::Erase:
        if (!pen.erase) {
            pen.modeCode = kPenCodePaint;
            pen.erase = true;
        }
        break;
    }
}

// The reference is to the cache's own pen, so a later call with other arguments changes what it
// shows. Both colours are compared because they can change while the state stays equal.
const Pen& PenCache::penFor(const PenState& state, Pixel penColour, Pixel screenColour) {
    if (!valid_ || !(state == state_) || penColour != penColour_ || screenColour != screenColour_) {
        state_ = state;
        penColour_ = penColour;
        screenColour_ = screenColour;
        pen_ = makePen(state.mode(), state.width, penColour, screenColour);
        valid_ = true;
    }
    return pen_;
}

} // namespace kestrel::graphics
