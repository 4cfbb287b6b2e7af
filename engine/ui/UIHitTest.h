// UIHitTest: which UI elements lie under a point of the window, top-most first, and where a
// named widget is. Only graphics of root canvas trees take part (UI carried by world objects
// is never hit): active, enabled, raycastTarget graphics that no canvas group with
// blocksRaycasts false covers. Later siblings draw on top and are hit first; canvases with a
// higher sortingOrder are hit before lower ones.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Graphic;
class Scene;

struct UIHit {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    int layer = 0;  ///< the object's layer ("UI" 5, "TopUI" 8...)
};

class UIHitTest {
public:
    /// Every element under `windowPixels` (origin top left, y down), top-most first.
    static std::vector<UIHit> RaycastAll(Vector2 windowPixels);
    static std::vector<UIHit> RaycastAll(Scene& scene, Vector2 windowPixels);
    /// True when any element lies under the pointer's current position.
    static bool IsPointerOverUI();
    /// True when an element on `layer` lies under the pointer's current position.
    static bool IsPointerOverLayer(int layer);
    /// True when an element on `layer` lies under `windowPixels`.
    static bool IsOverLayer(Vector2 windowPixels, int layer);
    /// The centre, in window pixels, of the top-most (last drawn) active UI object named
    /// `name`; false when no active UI object has that name.
    static bool FindWidgetCentre(const std::string& name, Vector2& windowPixels);
    /// The top-most (last drawn) active UI object named `name`, or nullptr.
    static GameObject* FindWidget(const std::string& name);
};

}  // namespace engine
