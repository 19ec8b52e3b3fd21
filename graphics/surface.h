// The drawing surface: the off-screen picture with the colours, pens and view settings
// the turtles draw with.
//
// Surface coordinates have their origin at the centre of the picture and y up; the
// surface point (x, y) lies at picture pixel (centreX + x, centreY - y), the halves of
// the picture's size truncated. Surface points are rounded to whole pixels halves away
// from zero (roundToPixel) before anything is drawn.
//
// The surface keeps the flood and screen colours (the pen colour belongs to the pen
// state of the turtle that draws), each as the colour asked for and the device colour
// it is drawn in; they differ only in palette mode, once the palette is full. The
// raster pen for lines is rebuilt only when the pen state or the screen colour changes.
// Everything drawn goes to the picture alone; whoever shows it follows the picture's
// change listener and the SurfaceView of surface_view.h.
#pragma once

#include "graphics/colours.h"
#include "graphics/fill.h"
#include "graphics/pen.h"
#include "graphics/picture.h"
#include "graphics/surface_view.h"
#include "graphics/turtle_projection.h"

#include <cstdint>
#include <optional>

namespace kestrel::graphics {

constexpr int kDefaultSurfaceSize = 1000;

struct SurfaceColour {
    Rgb rgb;
    Pixel device = 0;
};

class Surface {
  public:
    Surface(int width, int height, Palette palette = Palette());

    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }
    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }
    int centreX() const { return picture_.width() / 2; }
    int centreY() const { return picture_.height() / 2; }
    // A surface point rounded to its picture pixel.
    PixelPoint pixelOf(SurfacePoint p) const;

    // One pen segment between two surface points; counted for the status window.
    void drawSegment(SurfacePoint from, SurfacePoint to, const PenState& pen);
    std::int64_t segmentCount() const { return segments_; }
    // A commander line starts the count again.
    void resetSegmentCount() { segments_ = 0; }
    void setPixel(PixelPoint p, Rgb colour);
    // Flood fill with the flood colour: of the seed's area, or up to the border colour.
    FillResult fill(PixelPoint seed, std::optional<Rgb> border);
    // The whole picture in the screen colour.
    void clearPicture();

    Pixel deviceColour(Rgb colour);
    const SurfaceColour& floodColour() const { return flood_; }
    const SurfaceColour& screenColour() const { return screen_; }
    void setFloodColour(Rgb colour);
    // Also clears the picture to the new colour.
    void setScreenColour(Rgb colour);
    // Set when the last colour given was a number, so the colour reporters answer numbers.
    bool colorsByNumber = false;

    const Palette& palette() const { return palette_; }
    // Cuts the palette back to its fixed entries; does nothing outside palette mode.
    void clearPalette();

    double zoom() const { return zoom_; }
    // False when the zoom was already z.
    bool setZoom(double z);
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }
    // By n window pixels, or to the centre when n is 0; the position stays in range.
    void scrollHorizontally(int n);
    void scrollVertically(int n);
    // The window's scroll bars moved: the new position, kept in range; nobody is told.
    void setScrollPosition(int x, int y);
    // The window's client area changed size: the position is kept in range.
    void clientResized();
    // Logo-built controls on the screen window make drawing go through repaints.
    void setControlsOnScreen(bool on) { controlsOnScreen_ = on; }
    // True when the window cannot show the picture one to one.
    bool viewIndirect() const { return zoom_ != 1.0 || controlsOnScreen_; }

    void setView(SurfaceView* view) { view_ = view; }
    SurfaceView* view() const { return view_; }
    void publish(StatusItem item) const {
        if (view_) view_->statusChanged(item);
    }
    ClientSize clientSize() const;

  private:
    const Pen& penFor(const PenState& pen);
    int clampScroll(long long position, int surfaceSize, int clientSize) const;

    Picture picture_;
    Palette palette_;
    SurfaceColour flood_;
    SurfaceColour screen_;
    PenCache penCache_;
    Rgb lastPenRgb_;
    Pixel lastPenDevice_ = 0;
    bool penDeviceKnown_ = false;
    std::int64_t segments_ = 0;
    double zoom_ = 1.0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    bool controlsOnScreen_ = false;
    SurfaceView* view_ = nullptr;
};

} // namespace kestrel::graphics
