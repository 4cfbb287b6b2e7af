// UIEventSystem: turns pointer presses and releases into widget clicks. A press belongs to the
// first selectable (Button, Toggle) at or above the top-most element hit; a release over the
// same selectable clicks it when it is interactable. A press that hits no element, or lands on
// an element with no selectable above it, clicks nothing. The input module runs it at the start
// of every frame with that frame's pointer events, in order.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Selectable;

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vector2 position{};  ///< window pixels
};

class UIEventSystem {
public:
    /// Handles one frame's pointer events in order.
    void Process(Scene& scene, const std::vector<PointerEvent>& events);
    /// The selectable the held pointer pressed, or nullptr.
    Selectable* pressed() const { return pressed_.get(); }
    /// Number of clicks delivered so far (diagnostics).
    int clicks() const { return clicks_; }

    /// The selectable that a press at `windowPixels` would belong to, or nullptr.
    static Selectable* SelectableAt(Scene& scene, Vector2 windowPixels);

private:
    Ref<Selectable> pressed_;
    int clicks_ = 0;
};

}  // namespace engine
