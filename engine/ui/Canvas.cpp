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

namespace {

Canvas* FirstCanvasOf(const Scene&, const GameObject* go) {
    return FirstComponentOfType<Canvas>(go);
}

}  // namespace

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
    if (!p) return true;
    const Scene* scene = p->scene();
    if (!scene) return !p->GetComponentInParent<Canvas>();  // a template
    for (; p; p = p->parentObject())
        if (FirstCanvasOf(*scene, p)) return false;
    return true;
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
    // Every frame, from drawing and from every hit test: the list of root canvases is kept
    // until a canvas joins, leaves or changes its state or place.
    static TypeCache<Canvas, std::vector<Canvas*>> cache;
    const std::vector<Canvas*>& roots = cache.Get(scene, [&scene] {
        std::vector<Canvas*> found;
        scene.ForEachOfType<Canvas>([&](Canvas* c) {
            if (c->enabled() && c->isRootCanvas()) found.push_back(c);
        });
        return found;
    });
    for (Canvas* c : roots) c->UpdateLayout();
}

namespace {

/// Where `t` comes in a depth-first walk of the scene: its sibling index at every level.
std::vector<size_t> ScenePath(const Scene& scene, const Transform* t) {
    std::vector<size_t> path;
    for (; t; t = t->parent()) {
        const std::vector<Transform*>& siblings =
            t->parent() ? t->parent()->children() : scene.roots();
        path.push_back(
            static_cast<size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

/// The canvases a depth-first walk of the scene's active, not dying objects meets first on
/// their way down (an enabled canvas hides the canvases below it), in the walk's order.
std::vector<Canvas*> TopCanvasesInSceneOrder(Scene& scene) {
    std::vector<std::pair<std::vector<size_t>, Canvas*>> found;
    scene.ForEachOfType<Canvas>(
        [&](Canvas* c) {
            GameObject* go = c->gameObject();
            if (!c->enabled() || FirstCanvasOf(scene, go) != c) return;
            for (GameObject* g = go; g; g = g->parentObject()) {
                if (!g->activeSelf() || g->isPendingDestroy()) return;
                if (g != go)
                    if (Canvas* above = FirstCanvasOf(scene, g); above && above->enabled()) return;
            }
            found.emplace_back(ScenePath(scene, &go->transform()), c);
        },
        true);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

}  // namespace

std::vector<Canvas*> Canvas::RootCanvasesInOrder(Scene& scene) {
    static TypeCache<Canvas, std::vector<Canvas*>> cache;
    std::vector<Canvas*> out =
        cache.Get(scene, [&scene] { return TopCanvasesInSceneOrder(scene); });
    // The sorting order is a plain field that may change at any time: sorted on every call,
    // stably, so that ties keep the hierarchy's order.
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
