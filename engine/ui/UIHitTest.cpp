// The UI hit test: canvases' graphics under a window point, top-most first.
#include "engine/ui/UIHitTest.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

/// Pre-order walk of the active part of a UI tree: the draw order.
template <class Fn>
void WalkActive(GameObject* go, bool blocking, Fn&& fn) {
    // An inactive object ends the walk for its whole subtree, so nothing below it is drawn or hit.
    if (!go->activeSelf() || go->isPendingDestroy()) return;
    // Looked up before the visit, so a group also governs its own object. The flag is a by-value
    // copy: false passes down to descendants, never to siblings, and nothing deeper turns it back
    // to true.
    ForEachComponentOfType<CanvasGroup>(go, [&](CanvasGroup* g) {
        if (g->enabled() && !g->blocksRaycasts) blocking = false;
    });
    fn(go, blocking);
    for (Transform* c : go->transform().children()) WalkActive(c->gameObject(), blocking, fn);
}

/// Blocking state of the path above a canvas root (groups above the canvas still count).
bool BlockingAbove(GameObject* root) {
    GameObject* p = root->parentObject();
    return !p || CanvasGroup::BlocksRaycastsAt(p);
}

}  // namespace

std::vector<UIHit> UIHitTest::RaycastAll(Scene& scene, Vector2 windowPixels) {
    // Layouts first, since the rects tested below depend on them.
    Canvas::UpdateAllLayouts(scene);
    Vector2 world = CameraView::Current().ScreenToWorld(windowPixels);
    std::vector<UIHit> drawOrder;
    for (Canvas* canvas : Canvas::RootCanvasesInOrder(scene)) {
        GameObject* root = canvas->gameObject();
        // WalkActive tests only each object's own active flag, so a root under an inactive parent
        // has to be dropped here.
        if (!root->activeInHierarchy()) continue;
        WalkActive(root, BlockingAbove(root), [&](GameObject* go, bool blocking) {
            // Skips this object only; the walk still goes on to its children.
            if (!blocking) return;
            bool hit = false;
            ForEachComponentOfType<Graphic>(go, [&](Graphic* g) {
                // One entry per object, however many graphics it carries: the first that contains
                // the point stands for it.
                if (!hit && g->enabled() && g->raycastTarget() && g->ContainsWorldPoint(world)) {
                    drawOrder.push_back({go, g, go->layer});
                    hit = true;
                }
            });
        });
    }
    // Canvases and trees were walked bottom to top. Panel A with child B on a lower canvas and
    // card C on a higher one give A, B, C, turned here into C, B, A, so front() is the top-most.
    std::reverse(drawOrder.begin(), drawOrder.end());
    return drawOrder;
}

std::vector<UIHit> UIHitTest::RaycastAll(Vector2 windowPixels) {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return {};
    return RaycastAll(rt->scene(), windowPixels);
}

bool UIHitTest::IsPointerOverUI() {
    return !RaycastAll(Input::mousePosition()).empty();
}

bool UIHitTest::IsOverLayer(Vector2 windowPixels, int layer) {
    for (const UIHit& h : RaycastAll(windowPixels))
        if (h.layer == layer) return true;
    return false;
}

bool UIHitTest::IsPointerOverLayer(int layer) {
    return IsOverLayer(Input::mousePosition(), layer);
}

GameObject* UIHitTest::FindWidget(const std::string& name) {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    Canvas::UpdateAllLayouts(rt->scene());
    GameObject* last = nullptr;
    for (Canvas* canvas : Canvas::RootCanvasesInOrder(rt->scene())) {
        GameObject* root = canvas->gameObject();
        if (!root->activeInHierarchy()) continue;
        // The blocking flag is ignored, so a widget is found by name even when it takes no
        // presses.
        WalkActive(root, true, [&](GameObject* go, bool) {
            // Each later match replaces the earlier one, leaving the last drawn.
            if (go->name == name) last = go;
        });
    }
    return last;
}

bool UIHitTest::FindWidgetCentre(const std::string& name, Vector2& windowPixels) {
    GameObject* go = FindWidget(name);
    if (!go) return false;
    const Transform& t = go->transform();
    // Without a rect, the object's own origin serves as its centre.
    Vector2 local{};
    if (t.isRect()) {
        float x, y, w, h;
        t.LocalRect(x, y, w, h);
        // The rect's corner is relative to the local origin, which need not be the middle: x = -20
        // with w = 100 gives 30.
        local = {x + w * 0.5f, y + h * 0.5f};
    }
    windowPixels = CameraView::Current().WorldToScreen(t.TransformPoint(local));
    return true;
}

}  // namespace engine
