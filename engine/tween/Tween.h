// Tweens: values of scene objects moved over game time, in a small fluent style.
//
//   DOScale(block->transform(), v1 * 0.9f, 0.03f).OnComplete([=] { ... });
//   DOFade(icon, 0, 1).SetLoops(-1, LoopType::Yoyo);
//   Sequence s = MakeSequence();
//   s.Append(DOLocalMove(banner, {-900, 0}, 0.5f).SetRelative().SetEase(Ease::Linear))
//    .AppendInterval(1).Append(DOLocalMove(banner, {-900, 0}, 0.2f).SetRelative());
//
// Rules:
//  - A tween runs on the current runtime's TweenModule (added on first use), advanced after
//    the routines of each frame by the frame's game time: it stands still at time scale 0.
//  - It starts moving on the first tick after it was made, and reads its start value then
//    (so a relative move in a sequence starts from wherever the previous step left off).
//  - Deactivating the target's object does not stop it. Once the target is destroyed the
//    tween ends quietly: it no longer touches the target and its OnComplete never runs.
//  - Configure a tween (ease, loops, delay, relative) before appending it to a sequence.
//  - Handles are weak: using one after its tween ended does nothing.
//  - A scale tween's state comes from a pool that ended scale tweens go back to, and a small
//    completion callback is kept in place: squeezing a block on every hit allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Graphic;
class Object;
class Transform;

enum class LoopType {
    Restart,  ///< each loop starts again from the start value
    Yoyo,     ///< every other loop runs backwards
};

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

/// A handle to a running tween or sequence.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core);

    /// The curve (default Ease::OutQuad; Linear for sequences).
    Tween& SetEase(Ease ease);
    /// Plays `loops` times in all; -1 loops for ever (and never completes).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Treats the end value as an offset from the start value.
    Tween& SetRelative(bool relative = true);
    /// Waits `seconds` of game time before starting.
    Tween& SetDelay(float seconds);
    /// Runs once, after the last loop has reached its end value.
    Tween& OnComplete(Callback fn);

    /// Ends the tween where it is; with `complete`, first jumps to its end and runs
    /// OnComplete (not for endless loops).
    void Kill(bool complete = false);
    /// True until the tween has completed or been killed.
    bool IsActive() const;
    bool IsComplete() const;
    /// One loop's length in seconds (0 for an ended handle).
    float Duration() const;

protected:
    friend class Sequence;
    /// The tween's state, or null once it ended (or its pooled state serves another tween).
    std::shared_ptr<detail::TweenCore> Lock() const;
    std::weak_ptr<detail::TweenCore> core_;
    uint32_t use_ = 0;  ///< which use of a pooled state this handle names
};

/// Tweens played one after another (Append, AppendInterval) or together (Join).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const std::shared_ptr<detail::SequenceCore>& core);

    /// Adds `tween` at the end; the sequence now owns it.
    Sequence& Append(const Tween& tween);
    /// Plays `tween` together with the last appended one (from the same moment).
    Sequence& Join(const Tween& tween);
    /// Adds `seconds` of nothing at the end.
    Sequence& AppendInterval(float seconds);
    /// Calls `fn` when the sequence reaches its current end.
    Sequence& AppendCallback(std::function<void()> fn);

private:
    std::shared_ptr<detail::SequenceCore> LockSequence() const;
};

/// Scales `target`'s local scale to `to` over `seconds`.
Tween DOScale(Transform& target, Vector2 to, float seconds);
/// Moves `target`'s local position (for rect objects: its anchored place) to `to`.
Tween DOLocalMove(Transform& target, Vector2 to, float seconds);
/// Moves `target`'s world position to `to`.
Tween DOMove(Transform& target, Vector2 to, float seconds);
/// Fades `target`'s colour alpha to `alpha`.
Tween DOFade(Graphic& target, float alpha, float seconds);
/// Tweens any float through `get`/`set`, alive as long as `owner` is (null: for ever).
Tween DOFloat(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
              float seconds);
/// An empty sequence, already running; fill it in the same frame.
Sequence MakeSequence();

}  // namespace engine
