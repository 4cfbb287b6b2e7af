// CanvasGroup: what a group contributes to the objects below it.
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Answers each query by climbing from the given object through its parents, caching nothing, so a
// changed field or parent counts at the next call.
BS_REGISTER_COMPONENT(CanvasGroup);

float CanvasGroup::AlphaAt(const GameObject* go) {
    float a = 1.0f;
    for (; go; go = go->parentObject())
        ForEachComponentOfType<CanvasGroup>(go, [&](CanvasGroup* g) {
            // Enabled groups at 0.5 and 0.8 give 0.4; a null object or no enabled group leaves 1.
            if (g->enabled()) a *= g->alpha;
        });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
    bool interactable = true;
    // One enabled, non-interactable group settles the answer and stops the climb, as no group
    // higher up can restore true.
    for (; go && interactable; go = go->parentObject())
        ForEachComponentOfType<CanvasGroup>(go, [&](CanvasGroup* g) {
            if (g->enabled() && !g->interactable) interactable = false;
        });
    return interactable;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
    bool blocks = true;
    // A null object skips the loop and counts as blocking.
    for (; go && blocks; go = go->parentObject())
        ForEachComponentOfType<CanvasGroup>(go, [&](CanvasGroup* g) {
            if (g->enabled() && !g->blocksRaycasts) blocks = false;
        });
    return blocks;
}

void CanvasGroup::Configure(const ConfigFields& fields) {
    fields.Get("alpha", alpha);
    fields.Get("interactable", interactable);
    fields.Get("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine
