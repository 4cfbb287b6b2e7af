// Tween state, sequences, handles and the DO* factories.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace detail {

// Whole running time with the delay counted once: delay 0.5, duration 2 and 3 loops give 6.5. A
// loop count of 0 counts as 1.
double TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + static_cast<double>(duration) * std::max(loops, 1);
}

// Returns true once the tween is over, be it completed, killed or without its target. `elapsed`
// includes the delay.
bool TweenCore::Advance(double dt) {
    if (ended()) return true;
    if (!Alive()) {
        killed = true;
        return true;
    }
    elapsed += dt;
    Goto(elapsed);
    return ended();
}

// Places the tween at absolute time `t`, delay included. Advance, a parent sequence and Kill(true)
// all move a tween through here, so `t` may also go backwards.
void TweenCore::Goto(double t) {
    if (killed) return;
    if (!Alive()) {
        killed = true;
        return;
    }
    if (t < delay) {
        if (started) Apply(0.0);  // placed back before its start by a restarting sequence
        lastPosition_ = 0.0;
        // Forgetting the loop keeps the next start from being taken for a crossing out of an
        // earlier loop.
        lastLoop_ = -1;
        return;
    }
    const double p = t - delay;
    // Startup waits until the delay is over, so the start value is the one the target has then. It
    // runs once; later loops reuse that value.
    if (!started) {
        started = true;
        Startup();
    }
    const bool endless = loops < 0;
    const int count = std::max(loops, 1);
    double local = 0.0;
    int64_t loop = 0;
    bool finished = false;
    if (duration <= 0) {
        // Nothing to play over time: the end value at once, endless or not.
        finished = true;
        loop = endless ? 0 : count - 1;
        local = 0.0;
    } else if (!endless && p >= static_cast<double>(duration) * count) {
        // Pins the end exactly. With duration 2, 3 loops and p = 6, the division below would give
        // loop 3 at 0, a loop that does not exist; this gives loop 2 at 2.
        finished = true;
        loop = count - 1;
        local = duration;
    } else {
        // With duration 2, p = 5 gives loop 2 at 1.
        loop = static_cast<int64_t>(std::floor(p / duration));
        local = p - static_cast<double>(loop) * duration;
    }
    // Loops count from 0, so Yoyo plays the odd ones backwards: duration 2 and p = 3.5 give loop 1
    // at 1.5, which is position 0.5.
    auto isBackward = [&](int64_t l) { return loopType == LoopType::Yoyo && (l % 2 == 1); };
    // Crossing into a later loop: finish the loop that was playing first, so that its end
    // value is applied and what sits at its end (a sequence's last callback) happens.
    if (lastLoop_ >= 0 && loop > lastLoop_) Place(isBackward(loop - 1) ? 0.0 : duration);
    lastLoop_ = loop;
    const double position = isBackward(loop) ? duration - local : local;
    // In a Restart loop this follows the Place at the loop's end with a smaller position, and that
    // drop is what makes Place call Rewound.
    Place(position);
    // Place may have run a sequence callback that killed this tween, hence the second look at
    // `killed`. `completed` is set before the handler runs, so the handler cannot be triggered
    // twice.
    if (finished && !completed && !killed) {
        completed = true;
        if (onComplete) {
            auto fn = onComplete;  // the callback may replace or kill this tween's handlers
            fn();
        }
    }
}

void TweenCore::ResetCore() {
    duration = 0.0f;
    delay = 0.0f;
    ease = Ease::OutQuad;
    loops = 1;
    loopType = LoopType::Restart;
    relative = false;
    onComplete = nullptr;
    // Makes handles from the previous use stale: Tween::Lock compares this number with the one it
    // stored.
    ++use;
    killed = completed = started = inSequence = false;
    elapsed = 0.0;
    // Negative means nothing placed yet, so the first Place never counts as a rewind.
    lastPosition_ = -1.0;
    lastLoop_ = -1;
}

void ScaleTween::Recycle() {
    ResetCore();
    target.reset();
    to = from_ = end_ = Vector2{};
}

void ScaleTween::Startup() {
    from_ = target->transform().localScale();
    // A relative tween from 1 with `to` 0.5 ends at 1.5.
    end_ = relative ? from_ + to : to;
}

void ScaleTween::Apply(double time) {
    // A zero duration counts as finished, which also avoids dividing by zero. At half time OutQuad
    // gives e = 0.75, so a scale going from 1 to 2 stands at 1.75.
    float p = duration > 0 ? static_cast<float>(time / duration) : 1.0f;
    float e = EaseValue(ease, p);
    target->transform().SetLocalScale(from_ + (end_ - from_) * e);
}

// Rewound must come before Apply: it re-arms callbacks and members that Apply may then play again.
void TweenCore::Place(double position) {
    if (lastPosition_ >= 0.0 && position < lastPosition_) Rewound(position);
    lastPosition_ = position;
    Apply(position);
}

// Includes the member's own delay and loops. Append and Join read it when the member is added, so
// set those on the member beforehand.
double SequenceCore::ChildLength(const TweenCore& t) {
    return t.FullDuration();
}

// Starts the member at the current end. A of 1 s, then B of 2 s: B sits at 1 and the sequence
// lasts 3.
void SequenceCore::Append(std::shared_ptr<TweenCore> tween) {
    Item item;
    item.at = duration;
    const double length = ChildLength(*tween);
    item.tween = std::move(tween);
    lastAppendAt_ = item.at;
    duration = static_cast<float>(item.at + length);
    items_.push_back(std::move(item));
}

// Starts the member together with the last appended one. Joining 4 s to a B that sits at 1 in a
// sequence of 3 s stretches it to 5; a shorter member leaves the length alone.
void SequenceCore::Join(std::shared_ptr<TweenCore> tween) {
    Item item;
    item.at = lastAppendAt_;
    const double length = ChildLength(*tween);
    item.tween = std::move(tween);
    duration = static_cast<float>(std::max<double>(duration, item.at + length));
    items_.push_back(std::move(item));
}

// Takes no time and leaves `lastAppendAt_` alone, so a following Join still lines up with the last
// appended tween.
void SequenceCore::AppendCallback(std::function<void()> fn) {
    Item item;
    item.at = duration;
    item.callback = std::move(fn);
    items_.push_back(std::move(item));
}

// The sequence's ease bends the time of all its members; each member then applies its own ease on
// top.
void SequenceCore::Apply(double time) {
    const double t =
        duration > 0 ? EaseValue(ease, static_cast<float>(time / duration)) * duration : time;
    // By index: a callback may append to this sequence.
    for (size_t i = 0; i < items_.size(); ++i) {
        // Not a break: the items are not sorted by time, as a Join after a callback adds an
        // earlier start behind a later one.
        if (t < items_[i].at) continue;
        if (items_[i].callback) {
            if (!items_[i].fired) {
                items_[i].fired = true;
                // Copied because an append from inside the callback may move `items_` and the
                // function with it.
                auto fn = items_[i].callback;
                fn();
            }
            continue;
        }
        std::shared_ptr<TweenCore> child = items_[i].tween;
        if (child->killed) continue;
        // Capped so that a passed member rests exactly on its end: t = 3.5 with a start of 1 and
        // length 2 gives 2, not 2.5. Finished members are placed again on each call, so the later
        // item wins where two write the same value.
        child->Goto(std::min(t - items_[i].at, ChildLength(*child)));
    }
}

// Prepares the items for being played again from `time`, an earlier position than the last one.
void SequenceCore::Rewound(double time) {
    // Later members first, so that earlier ones, which ran before them, get the last word.
    for (size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        if (item.callback) {
            if (item.at > time) item.fired = false;
            continue;
        }
        TweenCore& child = *item.tween;
        // Members that never started have nothing to undo, and those that end by `time` stay
        // completed.
        if (!child.started || child.killed || item.at + ChildLength(child) <= time) continue;
        child.completed = false;
        // Puts a member that now lies ahead back to its start value. With a start of 1, a rewind
        // to 0.1 does this; a rewind to 1.5 only clears `completed`.
        if (item.at > time) child.Goto(0.0);
    }
}

}  // namespace detail

// --- handles --------------------------------------------------------------------------

Tween::Tween(std::shared_ptr<detail::TweenCore> core) : core_(core), use_(core ? core->use : 0) {}

// Yields the core only while it exists and still serves the use this handle was made for. Every
// setter and query goes through here, so a stale or empty handle does nothing and reports
// inactive.
std::shared_ptr<detail::TweenCore> Tween::Lock() const {
    auto c = core_.lock();
    return c && c->use == use_ ? c : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto c = Lock()) c->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Lock()) {
        // Any negative count becomes -1, endless; 0 becomes 1.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Read in Startup, so for a scale tween it has no effect once the tween has started.
    if (auto c = Lock()) c->relative = relative;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto c = Lock()) c->delay = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::OnComplete(Callback fn) {
    if (auto c = Lock()) c->onComplete = std::move(fn);
    return *this;
}

// Without `complete` the target stays where it is and onComplete does not run. With it, Goto plays
// to the end and runs onComplete; an endless tween has no end to go to and just stops.
void Tween::Kill(bool complete) {
    auto c = Lock();
    if (!c || c->ended()) return;
    if (complete && c->loops >= 0) c->Goto(c->FullDuration());
    c->killed = true;
}

bool Tween::IsActive() const {
    auto c = Lock();
    return c && !c->ended();
}

bool Tween::IsComplete() const {
    auto c = Lock();
    return c && c->completed;
}

// Length of one loop without the delay, or 0 for a stale handle.
float Tween::Duration() const {
    auto c = Lock();
    return c ? c->duration : 0.0f;
}

Sequence::Sequence(const std::shared_ptr<detail::SequenceCore>& core) : Tween(core) {}

std::shared_ptr<detail::SequenceCore> Sequence::LockSequence() const {
    // The cast holds because the constructor above accepts only a SequenceCore; a null from Lock
    // stays null.
    return std::static_pointer_cast<detail::SequenceCore>(Lock());
}

static std::shared_ptr<detail::TweenCore> TakeMember(
    const std::shared_ptr<detail::SequenceCore>& seq, std::shared_ptr<detail::TweenCore> child) {
    if (!seq || !child) return nullptr;
    // A sequence inside itself would recurse in Apply, and a tween in two sequences would be
    // placed by both.
    if (child == seq || child->inSequence || child->started) {
        Log::Warning("Tween: a sequence takes only new tweens that belong to no other sequence");
        return nullptr;
    }
    child->inSequence = true;
    // A member plays within the sequence's time: endless loops would never let it end.
    if (child->loops < 0) child->loops = 1;
    return child;
}

Sequence& Sequence::Append(const Tween& tween) {
    auto seq = LockSequence();
    if (auto child = TakeMember(seq, tween.Lock())) seq->Append(child);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto seq = LockSequence();
    if (auto child = TakeMember(seq, tween.Lock())) seq->Join(child);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto seq = LockSequence()) seq->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto seq = LockSequence()) seq->AppendCallback(std::move(fn));
    return *this;
}

// --- factories ------------------------------------------------------------------------

static TweenModule* CurrentModule() {
    // Without a runtime the factories return an empty handle, on which chained setters do nothing.
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) {
        Log::Warning("Tween: no runtime, the tween is not started");
        return nullptr;
    }
    return &TweenModule::Of(*rt);
}

// Goto asks whether the target is alive before it starts or applies the tween, so `get` and `set`
// may use their target unchecked. Negative seconds become 0, which means the end value at once.
template <class T>
static Tween Start(std::function<bool()> alive, std::function<T()> get, std::function<void(T)> set,
                   T to, float seconds) {
    TweenModule* module = CurrentModule();
    if (!module) return {};
    auto core = std::make_shared<detail::ValueTween<T>>();
    core->alive = std::move(alive);
    core->get = std::move(get);
    core->set = std::move(set);
    core->to = to;
    core->duration = std::max(seconds, 0.0f);
    module->Add(core);
    return Tween(core);
}

Tween DOScale(Transform& target, Vector2 to, float seconds) {
    TweenModule* module = CurrentModule();
    if (!module) return {};
    std::shared_ptr<detail::ScaleTween> core = module->TakeScaleTween();
    core->target = target.gameObject();
    core->to = to;
    core->duration = std::max(seconds, 0.0f);
    module->Add(core);
    return Tween(core);
}

Tween DOLocalMove(Transform& target, Vector2 to, float seconds) {
    // The closures hold a Ref rather than the Transform reference, so `alive` can tell when the
    // object is gone.
    Ref<GameObject> go(target.gameObject());
    return Start<Vector2>([go] { return static_cast<bool>(go); },
                          [go] { return go->transform().localPosition(); },
                          [go](Vector2 v) { go->transform().SetLocalPosition(v); }, to, seconds);
}

Tween DOMove(Transform& target, Vector2 to, float seconds) {
    Ref<GameObject> go(target.gameObject());
    return Start<Vector2>([go] { return static_cast<bool>(go); },
                          [go] { return go->transform().position(); },
                          [go](Vector2 v) { go->transform().SetPosition(v); }, to, seconds);
}

Tween DOFade(Graphic& target, float alpha, float seconds) {
    Ref<Graphic> g(&target);
    return Start<float>([g] { return static_cast<bool>(g); }, [g] { return g->color().a; },
                        [g](float a) {
                            // Reads the colour afresh at each step and changes only alpha, so
                            // other changes to red, green and blue during the fade are kept.
                            Color c = g->color();
                            c.a = a;
                            g->SetColor(c);
                        },
                        alpha, seconds);
}

Tween DOFloat(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
              float seconds) {
    // Stays empty without an owner. No object's lifetime then ends the tween, so whatever `get`
    // and `set` capture must outlive it.
    std::function<bool()> alive;
    if (owner) {
        Ref<Object> ref(owner);
        alive = [ref] { return static_cast<bool>(ref); };
    }
    return Start<float>(std::move(alive), std::move(get), std::move(set), to, seconds);
}

Sequence MakeSequence() {
    TweenModule* module = CurrentModule();
    if (!module) return {};
    // Begins without members; each Append or Join extends its duration.
    auto core = std::make_shared<detail::SequenceCore>();
    module->Add(core);
    return Sequence(core);
}

}  // namespace engine
