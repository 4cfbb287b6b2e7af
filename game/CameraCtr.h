// CameraCtr: the visible world area of the main orthographic camera, from which the
// playfield is laid out once at start-up.
#pragma once

#include "engine/core/Math.h"

class CameraCtr {
public:
    /// The main camera's visible world rectangle (x min, y min, width, height): height twice
    /// the orthographic size, width that times the aspect ratio, centred on the camera. With
    /// no camera in the scene, the runtime's default view.
    static engine::Rect GetScreenRect();
};
