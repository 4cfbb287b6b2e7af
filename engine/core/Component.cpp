// Component state changes and the routine helpers.
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

// Holds a component's enabled and started state, and forwards its routines and delayed calls to
// the current Runtime's scheduler with the component itself as their owner. State flags are set
// before the matching callback runs, so a callback that re-enters these methods sees the new state
// and is not run twice. A copy takes only the base object and the enabled flag, so it begins
// unattached, not awoken and not started.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

void Component::Configure(const ConfigFields&) {}
void Component::Remap(const CloneMap&) {}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->RefreshPasses(this);
    // Before Awake, or on an inactive object, only the flag and the passes change;
    // GameObject::ActivateComponents reads the flag later and delivers OnEnable then.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (enabled && !enableDelivered_) {
        enableDelivered_ = true;
        OnEnable();
    } else if (!enabled && enableDelivered_) {
        enableDelivered_ = false;
        OnDisable();
    }
}

void Component::EnsureStarted() {
    // Start stays pending while the component is disabled or its object inactive, so a later call
    // can still run it.
    if (started_ || !isActiveAndEnabled()) return;
    started_ = true;
    // A component without Update or FixedUpdate leaves their passes now.
    if (gameObject_->scene()) gameObject_->scene()->RefreshPasses(this);
    Start();
}

uint64_t Component::StartRoutine(std::string name, Routine routine) {
    return Runtime::Current().scheduler().Start(this, std::move(name), std::move(routine));
}
void Component::StopRoutine(std::string_view name) {
    Runtime::Current().scheduler().Stop(this, name);
}
void Component::StopAllRoutines() {
    Runtime::Current().scheduler().StopAll(this);
}
bool Component::IsRoutineRunning(std::string_view name) const {
    return Runtime::Current().scheduler().IsRunning(this, name);
}
void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    Runtime::Current().scheduler().Invoke(this, std::move(name), delay, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) {
    Runtime::Current().scheduler().CancelInvoke(this, name);
}
bool Component::IsInvoking(std::string_view name) const {
    return Runtime::Current().scheduler().IsInvoking(this, name);
}

}  // namespace engine
