// The physics module's life, its layer collision matrix and its accessors; the rest of it lives
// in one file a job: PhysicsBuild (bodies and fixtures from components), PhysicsBalls (which
// bodies are swept balls, and a body's motion wherever it is kept), PhysicsStep (the step and
// the pose sync), PhysicsContacts (trigger tests and contact delivery), PhysicsQueries (ray,
// circle and point queries) and PhysicsValidate (the debug-build check of its records).
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

// --- life ------------------------------------------------------------------------------

PhysicsModule::PhysicsModule(Vector2 gravity)
    : listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)),
      world_(std::make_unique<b2World>(ToB2(gravity))),
      integrator_(std::make_unique<BallIntegrator>()) {
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~0u);
}

PhysicsModule::~PhysicsModule() {
    // Components that outlive the module (there should be none: the runtime destroys the
    // scene first) must not call back into it.
    for (auto& rec : bodies_) {
        for (Collider* c : rec->colliders) c->live_ = Collider::Live();
        if (rec->rigidbody) rec->rigidbody->live_ = Rigidbody2D::Live();
    }
    for (auto& r : pendingColliders_)
        if (Collider* c = r.get()) c->live_ = Collider::Live();
    for (auto& r : pendingBodies_)
        if (Rigidbody2D* rb = r.get()) rb->live_ = Rigidbody2D::Live();
    world_.reset();
}

PhysicsModule* PhysicsModule::Current() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->GetModule<PhysicsModule>() : nullptr;
}

Vector2 PhysicsModule::gravity() const {
    return FromB2(world_->GetGravity());
}
void PhysicsModule::SetGravity(Vector2 g) {
    world_->SetGravity(ToB2(g));
    // Box2D leaves sleeping bodies asleep; a new gravity must reach bodies at rest too.
    for (PhysicsBody* rec : worldBodies_)
        if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
}

// --- layers ----------------------------------------------------------------------------

void PhysicsModule::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Error("Physics2D.IgnoreLayerCollision: layer out of range (" + std::to_string(a) +
                   ", " + std::to_string(b) + ")");
        return;
    }
    if (ignore) {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    } else {
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    }
    RefilterAll();
}

bool PhysicsModule::GetIgnoreLayerCollision(int a, int b) const {
    return !LayersCollide(a, b);
}

uint32_t PhysicsModule::GetLayerCollisionMask(int layer) const {
    return layerMasks_[SafeLayer(layer)];
}

bool PhysicsModule::LayersCollide(int a, int b) const {
    return (layerMasks_[SafeLayer(a)] >> SafeLayer(b)) & 1u;
}

void PhysicsModule::RefilterAll() {
    for (PhysicsBody* rec : worldBodies_)
        for (Collider* c : rec->colliders)
            if (c->live_.fixture) c->live_.fixture->Refilter();
    // Which balls ignore their own layer may have changed.
    MarkAllDirty();
}

// --- accessors --------------------------------------------------------------------------

const BallIntegrator& PhysicsModule::ballIntegrator() const {
    return *integrator_;
}

BallIntegrator& PhysicsModule::ballIntegrator() {
    return *integrator_;
}

bool PhysicsModule::IsSwept(const Rigidbody2D* rb) const {
    return rb && rb->live_.body && rb->live_.body->swept;
}

void PhysicsModule::SweepBallsOnly(float dt) {
    integrator_->Step(*this, dt);
    events_.clear();
}

b2Fixture* PhysicsModule::FixtureOf(const Collider* c) {
    return c->live_.fixture;
}
int PhysicsModule::LayerOf(const Collider* c) {
    return c->live_.layer;
}

}  // namespace engine
