// PoolGoAutoHide: put by an auto-returning pool on each object it lends; returns the object
// to its pool after a delay of game time unless the object is returned earlier.
#pragma once

#include <string>

#include "engine/core/Component.h"

class PoolGoAutoHide : public engine::Component {
    BS_COMPONENT(PoolGoAutoHide)

public:
    /// Cancels any pending return, then schedules HideMySelf after `_Timer` seconds of
    /// game time (the delay stands still while the game is paused).
    void StartAutoHide(const std::string& _GoName, float _Timer);
    /// Cancels the pending return.
    void EndAutoHide();
    /// Returns this object to the pool `_goName`.
    void HideMySelf();

    float autoHideTimer() const { return _autoHideTimer; }
    const std::string& goName() const { return _goName; }

private:
    float _autoHideTimer = 0.0f;  ///< delay of the pending return
    std::string _goName;          ///< the pool to return to
};
