// Applying queued input at the start of a frame.
#include "engine/input/InputModule.h"

#include <algorithm>

namespace engine {

void InputModule::QueuePointer(PointerEvent::Kind kind, Vector2 windowPixels) {
    queuedPointer_.push_back({kind, windowPixels});
}

void InputModule::QueueKey(KeyCode key, bool down) {
    queuedKeys_.push_back({key, down});
}

// The next BeginFrame applies the press and queues the release for the one after, so keyHeld is
// true for one whole frame.
void InputModule::QueueKeyPress(KeyCode key) {
    queuedKeys_.push_back({key, true});
    releaseNextFrame_.push_back(key);
}

void InputModule::BeginFrame(Runtime& rt) {
    down_ = up_ = false;
    keysDown_.clear();
    frameEvents_.clear();

    // Presses injected last frame end now, before this frame's events.
    std::vector<KeyEvent> keys;
    keys.swap(queuedKeys_);
    for (const KeyEvent& k : keys) {
        if (k.down) {
            // A repeated down for a key already held leaves keyDown false. A down and up in one
            // batch still sets keyDown, though keyHeld ends false.
            if (!keysHeld_.count(k.key)) keysDown_.insert(k.key);
            keysHeld_.insert(k.key);
        } else {
            keysHeld_.erase(k.key);
        }
    }
    // The swap left queuedKeys_ empty, so these releases go ahead of whatever is queued before the
    // next frame.
    for (KeyCode k : releaseNextFrame_) queuedKeys_.push_back({k, false});
    releaseNextFrame_.clear();

    frameEvents_.swap(queuedPointer_);
    for (const PointerEvent& e : frameEvents_) {
        position_ = e.position;
        if (e.kind == PointerEvent::Kind::Down) {
            if (!held_) down_ = true;
            held_ = true;
        } else if (e.kind == PointerEvent::Kind::Up) {
            if (held_) up_ = true;
            held_ = false;
        }
    }
    // Runs last, once held_, down_, up_ and position_ reflect the whole batch.
    ui_.Process(rt.scene(), frameEvents_);
}

}  // namespace engine
