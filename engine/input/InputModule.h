// InputModule: the state behind Input. Events (from SDL through the render module's
// PumpEvents, or injected) are queued and applied together at the start of the next frame,
// in order; then the UI event system turns that frame's pointer events into clicks.
// Add it to the runtime before the game runs: rt.AddModule<InputModule>().
#pragma once

#include <set>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

class InputModule : public Module {
public:
    void BeginFrame(Runtime& rt) override;

    void QueuePointer(PointerEvent::Kind kind, Vector2 windowPixels);
    void QueueKey(KeyCode key, bool down);
    /// A press and its release on the following frame.
    void QueueKeyPress(KeyCode key);

    bool held() const { return held_; }
    bool downThisFrame() const { return down_; }
    bool upThisFrame() const { return up_; }
    Vector2 position() const { return position_; }
    bool keyDown(KeyCode k) const { return keysDown_.count(k) != 0; }
    bool keyHeld(KeyCode k) const { return keysHeld_.count(k) != 0; }
    /// The pointer events applied this frame, in order.
    const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }
    UIEventSystem& ui() { return ui_; }

private:
    struct KeyEvent {
        KeyCode key;
        bool down;
    };
    std::vector<PointerEvent> queuedPointer_;
    std::vector<KeyEvent> queuedKeys_;
    std::vector<KeyCode> releaseNextFrame_;
    std::vector<PointerEvent> frameEvents_;
    std::set<KeyCode> keysDown_;
    std::set<KeyCode> keysHeld_;
    bool held_ = false;
    bool down_ = false;
    bool up_ = false;
    Vector2 position_{};
    UIEventSystem ui_;
};

}  // namespace engine
