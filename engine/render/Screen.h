// The size of the game's window in window pixels, as the camera and the UI see it. The render
// module sets it; without one it stays at the default portrait 540 x 960.
//
// Window pixel coordinates everywhere in the engine: origin at the top left, x right, y down.
// After a resize the view is letterboxed, and window pixels stay those of the start-up size.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    /// Sets the logical window size (the render module does this when it starts).
    static void SetSize(int width, int height);
};

}  // namespace engine
