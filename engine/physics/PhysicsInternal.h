// What the physics module's sources share and nothing outside engine/physics sees: the way
// back from a Box2D fixture or body to its collider or record, the Box2D callbacks (they only
// look and collect), small sorted-vector helpers, and the tests of a collider's presence.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::physics_detail {

/// `a` where the mask is all ones, `b` where it is zero, bit for bit and without a branch (so
/// that a loop of such choices can be packed into vector lanes).
inline float Select(uint32_t mask, float a, float b) {
    uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const uint32_t bits = (ua & mask) | (ub & ~mask);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

/// A collider's layer as the module keeps it: out of range counts as layer 0.
inline int SafeLayer(int layer) {
    return (layer >= 0 && layer < 32) ? layer : 0;
}

/// The collider a fixture was made for (every fixture the module makes holds one).
inline Collider* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
/// The module's record of a Box2D body.
inline PhysicsBody* RecordOf(b2Body* b) {
    return reinterpret_cast<PhysicsBody*>(b->GetUserData().pointer);
}

inline b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

/// Whether a sorted vector holds `key`.
template <class T>
bool SortedHas(const std::vector<T>& v, const T& key) {
    return std::binary_search(v.begin(), v.end(), key);
}
/// Inserts `key` into a sorted vector unless it is there; false if it was.
template <class T>
bool SortedInsert(std::vector<T>& v, const T& key) {
    auto it = std::lower_bound(v.begin(), v.end(), key);
    if (it != v.end() && *it == key) return false;
    v.insert(it, key);
    return true;
}

/// The mass Box2D gives a body of `rb` (see ApplyMass), as one over it.
inline float InvMassOf(const Rigidbody2D& rb) {
    return 1.0f / std::max(rb.mass(), 1e-4f);
}

/// Still taking part: alive, enabled, active, and not waiting to be destroyed.
inline bool Present(const Collider* c) {
    if (!c || !c->IsAlive() || !c->isActiveAndEnabled()) return false;
    for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
        if (g->isPendingDestroy()) return false;
    return true;
}

inline float WrapRadians(float a) {
    while (a > b2_pi) a -= 2.0f * b2_pi;
    while (a < -b2_pi) a += 2.0f * b2_pi;
    return a;
}

/// Pose of `child` in the frame of `owner` (position rotated into the owner's axes).
inline void RelativePose(const GameObject* owner, const GameObject* child, Vector2& pos,
                         float& deg) {
    const Transform& bt = owner->transform();
    const Transform& ct = child->transform();
    float bdeg = bt.rotation();
    pos = (ct.position() - bt.position()).Rotated(-bdeg);
    deg = ct.rotation() - bdeg;
}

}  // namespace engine::physics_detail

namespace engine {

// --- Box2D callbacks: they only look and collect -----------------------------------------

class PhysicsModule::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsModule& m) : module_(m) {}
    void BeginContact(b2Contact* contact) override { module_.OnBeginContact(contact); }

private:
    PhysicsModule& module_;
};

class PhysicsModule::Filter : public b2ContactFilter {
public:
    explicit Filter(PhysicsModule& m) : module_(m) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider* ca = physics_detail::ColliderOf(a);
        Collider* cb = physics_detail::ColliderOf(b);
        if (!ca || !cb) return false;
        return module_.LayersCollide(ca->live_.layer, cb->live_.layer);
    }

private:
    PhysicsModule& module_;
};

}  // namespace engine
