// The state of one tween or sequence, shared by the module (which owns and advances it)
// and the handles (which configure it). Internal to engine/tween.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
}

namespace engine::detail {

class TweenCore {
public:
    virtual ~TweenCore() = default;

    /// One loop's length plus the delay; every loop counted (infinity when endless).
    double FullDuration() const;
    /// Advances by `dt` game seconds. Returns true once the tween has ended.
    bool Advance(double dt);
    /// Places the tween `t` seconds after its start (delay included), applying the value
    /// and running OnComplete when it reaches its end the first time.
    void Goto(double t);
    bool ended() const { return killed || completed; }

    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    Callback onComplete;
    /// Counts the uses of a pooled state: a handle of an earlier use no longer reaches it.
    uint32_t use = 0;

    bool killed = false;
    bool completed = false;
    bool started = false;
    bool inSequence = false;  ///< owned and advanced by a sequence, not by the module
    double elapsed = 0.0;

protected:
    /// Back to a new tween's settings and state, for a pooled state's next use.
    void ResetCore();
    /// False once the target is gone; the tween then ends without touching it.
    virtual bool Alive() const { return true; }
    /// Reads the start value (the first time the tween is reached).
    virtual void Startup() {}
    /// Applies the value at `time` seconds into a loop (0..duration), time running forward.
    virtual void Apply(double time) = 0;
    /// The tween has just been placed before where it was (a sequence restarting).
    virtual void Rewound(double /*time*/) {}

private:
    /// Applies `position` within a loop, telling the tween first when it went backwards.
    void Place(double position);
    double lastPosition_ = -1.0;
    int64_t lastLoop_ = -1;
};

/// A tween of a value reached through a getter and a setter.
template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<bool()> alive;
    std::function<T()> get;
    std::function<void(T)> set;
    T to{};

protected:
    bool Alive() const override { return !alive || alive(); }
    void Startup() override {
        from_ = get();
        end_ = relative ? from_ + to : to;
    }
    void Apply(double time) override {
        float p = duration > 0 ? static_cast<float>(time / duration) : 1.0f;
        float e = EaseValue(ease, p);
        set(from_ + (end_ - from_) * e);
    }

private:
    T from_{};
    T end_{};
};

/// A tween of an object's local scale, kept by the module's pool between uses.
class ScaleTween final : public TweenCore {
public:
    Ref<GameObject> target;
    Vector2 to{};
    /// Clears the state of its last use, for the next one.
    void Recycle();

protected:
    bool Alive() const override { return static_cast<bool>(target); }
    void Startup() override;
    void Apply(double time) override;

private:
    Vector2 from_{};
    Vector2 end_{};
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }
    struct Item {
        double at = 0.0;
        std::shared_ptr<TweenCore> tween;  ///< or a callback
        std::function<void()> callback;
        bool fired = false;
    };
    void Append(std::shared_ptr<TweenCore> tween);
    void Join(std::shared_ptr<TweenCore> tween);
    void AppendInterval(float seconds) { duration += seconds > 0 ? seconds : 0.0f; }
    void AppendCallback(std::function<void()> fn);

protected:
    void Apply(double time) override;
    void Rewound(double time) override;

private:
    static double ChildLength(const TweenCore& t);
    std::vector<Item> items_;
    double lastAppendAt_ = 0.0;
};

}  // namespace engine::detail
