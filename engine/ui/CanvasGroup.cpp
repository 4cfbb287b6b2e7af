// CanvasGroup: what a group contributes to the objects below it.
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Answers each query by walking from the object through its parents to the root, storing nothing,
// so a changed field counts at the next call. Disabled groups are skipped, and a null object gives
// the neutral answer, 1 or true.
BS_REGISTER_COMPONENT(CanvasGroup);

float CanvasGroup::AlphaAt(const GameObject* go) {
    float a = 1.0f;
    for (; go; go = go->parentObject())
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
    // The product is not clamped: groups of 0.5 and 0.4 give 0.2.
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
    for (; go; go = go->parentObject())
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
    for (; go; go = go->parentObject())
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

void CanvasGroup::Configure(const ConfigFields& fields) {
    fields.Get("alpha", alpha);
    fields.Get("interactable", interactable);
    fields.Get("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
