// Canvas: mapping the reference resolution onto the camera's world rectangle.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace engine {

BS_REGISTER_COMPONENT(Canvas);

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
    return !p || !p->GetComponentInParent<Canvas>();
}

float Canvas::scaleFactor() const {
    CameraView v = CameraView::Current();
    float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blend in log space, so that half-way matching is the geometric mean of both scales.
    float lw = std::log(v.worldWidth() / rw), lh = std::log(v.worldHeight() / rh);
    return std::exp(lw + (lh - lw) * m);
}

void Canvas::UpdateLayout() {
    if (!gameObject() || !isRootCanvas()) return;
    CameraView v = CameraView::Current();
    float s = scaleFactor();
    Transform& t = transform();
    RectData& r = t.MakeRect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.sizeDelta = {v.worldWidth() / s, v.worldHeight() / s};
    t.SetLocalRotation(0.0f);
    t.SetLocalScale({s, s});
    // A root rect's local position is its anchored position; under a non-rect parent it is
    // measured from the parent's origin, so place it by world position.
    r.anchoredPosition = {0, 0};
    t.SetPosition(v.centre);
}

void Canvas::UpdateAllLayouts(Scene& scene) {
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->enabled() && c->isRootCanvas()) c->UpdateLayout();
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder(Scene& scene) {
    std::vector<Canvas*> out;
    // Scene (depth-first) order, so that ties in sortingOrder keep the hierarchy's order.
    std::vector<const Transform*> stack;
    for (auto it = scene.roots().rbegin(); it != scene.roots().rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->gameObject();
        if (!go->activeSelf() || go->isPendingDestroy()) continue;
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->enabled()) {
            out.push_back(c);
            continue;  // nested canvases draw with their root
        }
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void Canvas::Configure(const ConfigFields& fields) {
    fields.Get("referenceResolution", referenceResolution);
    fields.Get("matchWidthOrHeight", matchWidthOrHeight);
    fields.Get("sortingOrder", sortingOrder);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        fields.Fail("referenceResolution", "must be positive");
}

}  // namespace engine
