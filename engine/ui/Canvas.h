// Canvas: the root of a UI tree. A root canvas maps its reference resolution onto the main
// camera's world rectangle, so every UI object also has a world position.
//
// Matching width (the default): one UI unit is the camera's world width / 1080, the canvas is
// 1080 units wide and as tall as the window's aspect makes it (1920 at 9:16, 2340 at 9:19.5,
// 1440 at 3:4), so that anchored layouts fit every phone. The layout is refreshed every frame
// (the render module and the UI input do it) and by UpdateLayout().
//
// UI carried by a world object (a block's number): rect children under a non-rect object are
// laid out in that object's local units; the prefab gives the child a scale (0.01: 100 UI
// units per local unit) and they draw in the world pass, right after their owner's sprite.
//
// Prefab fields: {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0 (0 width,
// 1 height), "sortingOrder": 0}.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class Canvas : public Component {
    BS_COMPONENT(Canvas)
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;  ///< canvases with a higher order draw later and are hit first

    /// True when no canvas lies above this one.
    bool isRootCanvas() const;
    /// World units per UI unit at the current camera view.
    float scaleFactor() const;
    /// Places and sizes this root canvas over the current camera view (nothing for a nested
    /// canvas).
    void UpdateLayout();
    /// UpdateLayout on every active root canvas of the scene.
    static void UpdateAllLayouts(Scene& scene);
    /// The active root canvases of the scene in draw order (sortingOrder, then scene order).
    static std::vector<Canvas*> RootCanvasesInOrder(Scene& scene);

    void Awake() override { UpdateLayout(); }
    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine
