// The game's view and the window it is shown in. The view is what the camera, the UI and the
// input see: its size in view pixels (origin top left, x right, y down). The window may have
// any size and shape: the view is scaled to fit inside it, centred, with bars on the two
// sides that it does not fill (letterboxed). The render module sets both; without one the
// view and the window are the default portrait 540 x 960.
//
// The view keeps the width of the reference portrait view and takes its height from the
// window's shape, between 9:16 and 9:19.5 (PortraitViewFor). So the world the camera shows,
// and with it the field's geometry, depends only on that shape, never on the window's size;
// a window wider than 9:16 (a landscape one) shows the 9:16 view with bars at its sides. The
// shape is picked again whenever the window's size changes, unless the game holds it.
#pragma once

#include "engine/core/Math.h"

namespace engine {

/// Width and height in whole pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize& o) const { return width == o.width && height == o.height; }
};

class Screen {
public:
    /// The view's width and height in view pixels.
    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    /// Sets the view size and, letterboxed around it, the window size (the render module does
    /// this when it starts). Without a window size the window is the view.
    static void SetSize(int width, int height);
    static void SetSize(PixelSize view, PixelSize window);
    /// The window's size in window pixels.
    static PixelSize windowSize();

    /// Where window pixels fall in the view (the letterbox mapping: scaled to fit, centred).
    /// Points on the bars map outside 0..width, 0..height.
    static Vector2 WindowToView(Vector2 windowPixels);

    /// While held, the view keeps its shape through resizes (a run's field is laid out for it;
    /// the window letterboxes it meanwhile); once released, the render module takes the
    /// window's shape again at its next frame.
    static void HoldViewShape(bool hold);
    static bool viewShapeHeld();
    /// Counts the view's changes of shape since start-up: a layout made for one view compares
    /// this with the count it was made at.
    static int viewVersion();

    static constexpr int kViewWidth = 540;       ///< every view is this wide
    static constexpr int kViewHeightMin = 960;   ///< 9:16
    static constexpr int kViewHeightMax = 1170;  ///< 9:19.5
    /// The portrait view for a window of this size: kViewWidth wide, as tall as the window's
    /// shape makes it, clamped between kViewHeightMin and kViewHeightMax.
    static PixelSize PortraitViewFor(PixelSize window);
};

}  // namespace engine
