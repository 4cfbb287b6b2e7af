// CanvasGroup: alpha, interactivity and hit blocking for a whole UI subtree. Nested groups
// multiply their alphas; any group with interactable false disables the buttons and toggles
// below it; any group with blocksRaycasts false hides the graphics below it from the hit test.
//
// Prefab fields: {"alpha": 1, "interactable": true, "blocksRaycasts": true}.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
    BS_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    /// Product of the alphas of the enabled groups at and above `go`.
    static float AlphaAt(const GameObject* go);
    /// False when an enabled group at or above `go` is not interactable.
    static bool InteractableAt(const GameObject* go);
    /// False when an enabled group at or above `go` does not block raycasts.
    static bool BlocksRaycastsAt(const GameObject* go);

    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine
