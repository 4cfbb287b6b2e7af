// Shared collider settings, their prefab fields, and the hand-over to the PhysicsModule.
#include "engine/physics/Collider.h"

#include <box2d/box2d.h>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

// Holds the settings shared by the shapes and passes each change or lifecycle event to the
// PhysicsModule. live_.module is the link: while it is null, setters only store values, and after
// that they also ask the module for a rebuild. Copying takes the settings but resets live_, so a
// copy never shares its source's fixture.
Collider::Collider(const Collider& other) = default;

Collider::~Collider() {
    // Normally OnDestroy has done this; a component destroyed without it must not leave a
    // fixture pointing at freed memory.
    if (live_.module) live_.module->ForgetCollider(this);
}

void Collider::Configure(const ConfigFields& fields) {
    fields.Get("isTrigger", isTrigger_);
    fields.Get("offset", offset_);
    fields.Get("density", density_);
    fields.Get("restitutionThreshold", restitutionThreshold_);
    if (fields.Has("material")) {
        // The block is read through json() instead of Get, so it is marked as used by hand.
        fields.MarkUsed("material");
        const nlohmann::json& m = fields.json().at("material");
        if (!m.is_object())
            fields.Fail("material", "expected {\"bounciness\": b, \"friction\": f}");
        ConfigFields mf(m, fields.where() + ".material");
        mf.Get("bounciness", material_.bounciness);
        mf.Get("friction", material_.friction);
        // The nested fields have their own record of used keys, so a misspelt key in here is
        // looked for separately.
        for (const std::string& key : mf.UnusedKeys())
            Log::Warning(fields.where() + ".material: unknown field \"" + key + "\"");
    }
}

void Collider::MarkChanged() {
    // Nothing is lost without a module, since the shape is built later from the stored fields.
    if (live_.module) live_.module->ColliderChanged(this);
}

void Collider::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    MarkChanged();
}
void Collider::SetOffset(Vector2 offset) {
    offset_ = offset;
    MarkChanged();
}
void Collider::SetMaterial(const PhysicsMaterial2D& material) {
    material_ = material;
    MarkChanged();
}
void Collider::SetDensity(float density) {
    density_ = density;
    MarkChanged();
}
void Collider::SetRestitutionThreshold(float threshold) {
    restitutionThreshold_ = threshold;
    MarkChanged();
}

Rigidbody2D* Collider::attachedRigidbody() const {
    // A collider on a static body of its own has a body but no rigidbody, so this is null for it
    // too.
    return live_.body ? live_.body->rigidbody : nullptr;
}

bool Collider::OverlapPoint(Vector2 worldPoint) const {
    return live_.module && live_.module->OverlapPoint(this, worldPoint);
}

void Collider::OnEnable() {
    // A collider that already has a module stays with it, even if another runtime is current by
    // now.
    if (PhysicsModule* m = live_.module ? live_.module : PhysicsModule::Current())
        m->ColliderEnabled(this);
}

void Collider::OnDisable() {
    if (live_.module) live_.module->ColliderDisabled(this);
}

void Collider::OnDestroy() {
    if (live_.module) live_.module->ForgetCollider(this);
}

}  // namespace engine
