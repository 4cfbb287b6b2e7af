// Camera: the orthographic view of the world. Its transform's position is the centre of the
// view; orthographicSize is half the view's height in world units; the width follows from the
// aspect ratio of the window.
//
// Prefab fields: {"orthographicSize": 5, "backgroundColor": "#141A33"}.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
    BS_COMPONENT(Camera)
public:
    float orthographicSize = 5.0f;                        ///< half the view's height in world units
    Color backgroundColor{0.0784f, 0.1020f, 0.2f, 1.0f};  ///< #141A33, cleared behind the world

    /// Width over height of the view: the window's unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0.0f; }

    /// The visible world rectangle: x min, y min, width, height.
    void WorldRect(float& xMin, float& yMin, float& width, float& height) const;
    /// Window pixels (origin top left, y down) to the world point under them.
    Vector2 ScreenToWorldPoint(Vector2 windowPixels) const;
    /// A world point to window pixels (origin top left, y down).
    Vector2 WorldToScreenPoint(Vector2 world) const;

    /// The camera tagged "MainCamera" if an active one exists, else the first active camera,
    /// else nullptr.
    static Camera* main();

    void Configure(const ConfigFields& fields) override;

private:
    float aspectOverride_ = 0.0f;
};

/// The view used for drawing and hit tests: the main camera's, or (with no camera) a view of
/// half-height 5 centred on the origin.
struct CameraView {
    Vector2 centre{};
    float halfHeight = 5.0f;
    float aspect = 540.0f / 960.0f;

    static CameraView Current();
    float worldWidth() const { return halfHeight * 2.0f * aspect; }
    float worldHeight() const { return halfHeight * 2.0f; }
    Vector2 ScreenToWorld(Vector2 px) const;
    Vector2 WorldToScreen(Vector2 world) const;
};

}  // namespace engine
