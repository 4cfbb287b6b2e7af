// The visible world rectangle of the main orthographic camera.
#include "game/CameraCtr.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

// Turns the camera's half height and aspect ratio into a world rectangle given by its lower-left
// corner and size. Half height 5 and aspect 0.5 around (0, 0) give x -2.5, y -5, width 5, height
// 10.
engine::Rect CameraCtr::GetScreenRect() {
    engine::Vector2 centre;
    float halfHeight = 0.0f, aspect = 0.0f;
    if (engine::Camera* cam = engine::Camera::main()) {
        centre = cam->gameObject()->transform().position();
        halfHeight = cam->orthographicSize;
        aspect = cam->aspect();
    } else {
        engine::CameraView view = engine::CameraView::Current();
        centre = view.centre;
        halfHeight = view.halfHeight;
        aspect = view.aspect;
    }
    const float h = 2.0f * halfHeight;
    const float w = h * aspect;
    return {centre.x - w / 2.0f, centre.y - h / 2.0f, w, h};
}
