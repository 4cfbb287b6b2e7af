// TweenModule: owns the running tweens of a runtime and advances them once per frame, after
// the routines, by the frame's game time (Time::deltaTime(): nothing while paused).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

namespace detail {
class TweenCore;
class ScaleTween;
}  // namespace detail

class TweenModule : public Module {
public:
    /// The module of `rt`, added to it on first use.
    static TweenModule& Of(Runtime& rt);

    void LateFrame(Runtime& rt) override;
    /// Advances every running tween by `dt` game seconds. Tweens made during this call
    /// (in completion callbacks) first move on the next call.
    void Tick(float dt);
    /// Takes a new tween; it first moves on the next Tick.
    void Add(std::shared_ptr<detail::TweenCore> tween);
    /// Tweens running or waiting to start, sequences' members not counted.
    int activeCount() const;
    /// Ends every tween without completing it.
    void KillAll();
    /// A scale tween's state from the pool (a new one when the pool is empty).
    std::shared_ptr<detail::ScaleTween> TakeScaleTween();

private:
    std::vector<std::shared_ptr<detail::TweenCore>> active_;
    std::vector<std::shared_ptr<detail::TweenCore>> pending_;
    /// Ended scale tweens that nothing else holds, ready for their next use.
    std::vector<std::shared_ptr<detail::ScaleTween>> freeScales_;
    size_t scalesMade_ = 0;
};

}  // namespace engine
