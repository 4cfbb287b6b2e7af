// Advancing the running tweens once per frame.
#include "engine/tween/TweenModule.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace engine {

TweenModule& TweenModule::Of(Runtime& rt) {
    if (TweenModule* m = rt.GetModule<TweenModule>()) return *m;
    return rt.AddModule<TweenModule>();
}

void TweenModule::LateFrame(Runtime&) {
    Tick(Time::deltaTime());
}

void TweenModule::Tick(float dt) {
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // By index and by value: completion callbacks add tweens (to pending_) and kill others.
    for (size_t i = 0; i < active_.size(); ++i) {
        std::shared_ptr<detail::TweenCore> t = active_[i];
        if (!t->inSequence) t->Advance(dt);
    }
    // Ended tweens leave; a scale tween that only the module still holds goes back to the
    // pool (handles that outlived it see a later use and leave it alone).
    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        std::shared_ptr<detail::TweenCore>& t = active_[i];
        if (!t->inSequence && !t->ended()) {
            if (kept != i) active_[kept] = std::move(t);
            ++kept;
            continue;
        }
        if (auto* scale = dynamic_cast<detail::ScaleTween*>(t.get()); scale && t.use_count() == 1) {
            scale->Recycle();
            freeScales_.push_back(std::static_pointer_cast<detail::ScaleTween>(std::move(t)));
        }
    }
    active_.resize(kept);
}

std::shared_ptr<detail::ScaleTween> TweenModule::TakeScaleTween() {
    if (freeScales_.empty()) {
        // The pool doubles when it runs dry, so that a stream of hits soon stops growing it.
        const size_t more = std::max<size_t>(16, scalesMade_);
        for (size_t i = 0; i < more; ++i)
            freeScales_.push_back(std::make_shared<detail::ScaleTween>());
        scalesMade_ += more;
    }
    std::shared_ptr<detail::ScaleTween> t = std::move(freeScales_.back());
    freeScales_.pop_back();
    return t;
}

void TweenModule::Add(std::shared_ptr<detail::TweenCore> tween) {
    pending_.push_back(std::move(tween));
}

int TweenModule::activeCount() const {
    auto live = [](const std::shared_ptr<detail::TweenCore>& t) {
        return !t->inSequence && !t->ended();
    };
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), live) +
                            std::count_if(pending_.begin(), pending_.end(), live));
}

void TweenModule::KillAll() {
    for (auto& t : active_) t->killed = true;
    for (auto& t : pending_) t->killed = true;
    active_.clear();
    pending_.clear();
}

}  // namespace engine
