// Pointer presses and releases to widget clicks.
#include "engine/ui/UIEventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIHitTest.h"

namespace engine {

// Turns a frame's pointer events into press, release and click calls on widgets. Process remembers
// the pressed selectable in pressed_ between events and frames, and on release asks SelectableAt
// again whether the pointer is still over the same one. SelectableAt climbs from the top-most hit
// through its parents, so a label's press reaches its button.
Selectable* UIEventSystem::SelectableAt(Scene& scene, Vector2 windowPixels) {
    std::vector<UIHit> hits = UIHitTest::RaycastAll(scene, windowPixels);
    if (hits.empty()) return nullptr;
    // Only the top-most element counts: what it covers never receives the press.
    for (GameObject* go = hits.front().gameObject; go; go = go->parentObject()) {
        Selectable* found = nullptr;
        ForEachComponentOfType<Selectable>(go, [&](Selectable* s) {
            if (!found && s->isActiveAndEnabled()) found = s;
        });
        if (found) return found;
    }
    return nullptr;
}

void UIEventSystem::Process(Scene& scene, const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) {
        if (e.kind == PointerEvent::Kind::Down) {
            // A second press without a release between ends the first one, with no click.
            if (Selectable* old = pressed_.get()) old->OnPointerUp();
            Selectable* s = SelectableAt(scene, e.position);
            pressed_ = s;
            if (s) s->OnPointerDown();
        } else if (e.kind == PointerEvent::Kind::Up) {
            Selectable* s = pressed_.get();
            // Cleared before the callbacks, so pressed() is already null while they run.
            pressed_.reset();
            if (!s) continue;
            s->OnPointerUp();
            // A non-interactable widget still gets its press and release; only the click is
            // withheld.
            if (SelectableAt(scene, e.position) == s && s->isActiveAndEnabled() &&
                s->IsInteractable()) {
                ++clicks_;
                s->OnPointerClick();
            }
        }
    }
}

}  // namespace engine
