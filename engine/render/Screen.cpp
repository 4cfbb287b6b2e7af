// The view's size, the window around it and the letterbox mapping between the two.
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
PixelSize g_view{540, 960};
PixelSize g_window{540, 960};
bool g_held = false;
int g_version = 0;
}  // namespace

void Screen::HoldViewShape(bool hold) {
    // Only the flag is stored: SetSize does not consult it, so whoever resizes must check
    // viewShapeHeld first.
    g_held = hold;
}
bool Screen::viewShapeHeld() {
    return g_held;
}
int Screen::viewVersion() {
    return g_version;
}

int Screen::width() {
    return g_view.width;
}
int Screen::height() {
    return g_view.height;
}
PixelSize Screen::windowSize() {
    return g_window;
}

void Screen::SetSize(int width, int height) {
    SetSize(PixelSize{width, height}, PixelSize{width, height});
}

void Screen::SetSize(PixelSize view, PixelSize window) {
    const PixelSize before = g_view;
    // At least 1 pixel each way, so WindowToView never divides by zero.
    g_view = {std::max(1, view.width), std::max(1, view.height)};
    // Compared after clamping; a resize that leaves the view's size as it was keeps existing
    // layouts valid.
    if (!(g_view == before)) ++g_version;
    g_window = {std::max(1, window.width), std::max(1, window.height)};
}

Vector2 Screen::WindowToView(Vector2 px) {
    const float vw = static_cast<float>(g_view.width), vh = static_cast<float>(g_view.height);
    const float ww = static_cast<float>(g_window.width), wh = static_cast<float>(g_window.height);
    // The tighter axis decides: a 540 x 960 view in a 1920 x 1080 window gets min(3.56, 1.125) =
    // 1.125, leaving bars 656.25 wide left and right.
    const float scale = std::min(ww / vw, wh / vh);
    const float left = (ww - vw * scale) * 0.5f, top = (wh - vh * scale) * 0.5f;
    return {(px.x - left) / scale, (px.y - top) / scale};
}

PixelSize Screen::PortraitViewFor(PixelSize window) {
    const int w = std::max(1, window.width), h = std::max(1, window.height);
    // Computed in double to avoid integer truncation and overflow; 1080 x 2400 gives 1200, which
    // is then clamped to 1170.
    const double tall = std::round(static_cast<double>(kViewWidth) * h / w);
    const int height = static_cast<int>(
        std::clamp(tall, static_cast<double>(kViewHeightMin), static_cast<double>(kViewHeightMax)));
    return {kViewWidth, height};
}

}  // namespace engine
