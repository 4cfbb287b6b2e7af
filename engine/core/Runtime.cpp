// The frame loop with its fixed-step accumulator, and the static clock accessors.
#include "engine/core/Runtime.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

void Runtime::Vibrate() {
    ++vibrations_;
    platform::Vibrate(kVibrationMs);
}

Runtime::Runtime()
    : previous_(current_),
      scheduler_(std::make_unique<Scheduler>()),
      scene_(std::make_unique<Scene>()) {
    current_ = this;
}

Runtime::~Runtime() {
    // Objects go first, while the scene, the scheduler and the modules can still be reached
    // from their OnDisable/OnDestroy callbacks.
    Runtime* outer = current_;
    current_ = this;
    scene_->DestroyAll();
    scene_.reset();
    scheduler_.reset();
    // Modules go last to first, so that later ones (which may use earlier ones) go first.
    while (!modules_.empty()) modules_.pop_back();
    current_ = outer == this ? previous_ : outer;
}

void Runtime::Frame(double realSeconds) {
    Runtime* outer = current_;
    current_ = this;
    TimeState& t = time_;
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(realSeconds);
    t.unscaledTime += realSeconds;
    double counted = std::min(realSeconds, static_cast<double>(t.maximumDeltaTime));
    t.deltaTime = static_cast<float>(counted * t.timeScale);
    t.time += counted * t.timeScale;

    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->BeginFrame(*this);

    // Fixed steps on game time. The tolerance keeps 0.02 s steps from slipping a frame
    // through rounding (three 1/60 s frames hold exactly 2.5 steps).
    fixedAccumulator_ += counted * t.timeScale;
    const double step = t.fixedDeltaTime;
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        t.fixedTime += step;
        t.fixedStepCount += 1;
        t.inFixedStep = true;
        scheduler_->TickFixed(t.fixedTime, t.unscaledTime);
        scene_->RunFixedUpdate();
        for (size_t i = 0; i < modules_.size(); ++i)
            modules_[i]->PhysicsStep(*this, static_cast<float>(step));
        t.inFixedStep = false;
    }
    t.fixedStepFraction = static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 1.0));

    scene_->RunUpdate();
    scheduler_->Tick(t.time, t.unscaledTime, t.frameCount);
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->LateFrame(*this);
    scene_->FlushDestroyed(t.time);
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->Render(*this);
    current_ = outer;
}

void Runtime::Advance(int frames, double fps) {
    for (int i = 0; i < frames; ++i) Frame(1.0 / fps);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return Runtime::Current().scene().Instantiate(original, parent);
}

void Destroy(Object* target, float delay) {
    Runtime::Current().scene().Destroy(target, delay);
}

// --- Time -----------------------------------------------------------------------------

static const TimeState& T() {
    static const TimeState idle;
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->time() : idle;
}

float Time::deltaTime() {
    return T().inFixedStep ? T().fixedDeltaTime * (T().timeScale > 0 ? 1.0f : 0.0f) : T().deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->time().timeScale = std::max(0.0f, scale);
}
double Time::time() {
    return T().time;
}
double Time::fixedTime() {
    return T().fixedTime;
}
double Time::realtimeSinceStartup() {
    return T().unscaledTime;
}
int64_t Time::frameCount() {
    return T().frameCount;
}
float Time::fixedStepFraction() {
    return T().fixedStepFraction;
}

}  // namespace engine
