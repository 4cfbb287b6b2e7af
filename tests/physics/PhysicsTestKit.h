// Small pieces shared by the physics tests: a recording component, a speed keeper, a mover,
// and a runtime with a physics module and helpers to build the game's kinds of objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

/// Records every contact it is told about, by the other object's tag.
class ContactRecorder : public Component {
    BS_COMPONENT(ContactRecorder)
public:
    std::vector<std::string> collisions;  ///< tags of the other objects, in order
    std::vector<std::string> triggers;
    std::vector<Collision> details;
    std::function<void(const Collision&)> onCollision;
    std::function<void(Collider*)> onTrigger;
    bool started = false;

    void Start() override { started = true; }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c.gameObject->tag);
        details.push_back(c);
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter(Collider* other) override {
        triggers.push_back(other->gameObject()->tag);
        if (onTrigger) onTrigger(other);
    }
};

/// Holds a ball's speed, as the game's ball does before every physics step.
class SpeedKeeper : public Component {
    BS_COMPONENT(SpeedKeeper)
public:
    float speed = 25.0f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        rb->SetVelocity(rb->velocity().Normalized() * speed);
    }
};

/// Moves its object through the transform every fixed step, as a line container descends.
class TransformMover : public Component {
    BS_COMPONENT(TransformMover)
public:
    Vector2 velocity{0, -1};
    void FixedUpdate() override { transform().Translate(velocity * Time::deltaTime()); }
};

constexpr int kBallLayer = 8;
constexpr int kSurfaceLayer = 11;  // what the aim preview bounces on

struct PhysicsWorld {
    Runtime rt;
    PhysicsModule& physics = rt.AddModule<PhysicsModule>();

    /// Debug builds check the module's records after every step of every physics test.
    PhysicsWorld() { physics.validateEveryStep = true; }

    /// One fixed step per frame.
    void Step(int steps = 1) { rt.Advance(steps, 50.0); }

    GameObject* Box(const std::string& name, Vector2 pos, Vector2 size, int layer = 0,
                    std::string tag = "Untagged", bool trigger = false) {
        GameObject* go = rt.scene().CreateObject(name);
        go->tag = std::move(tag);
        go->layer = layer;
        go->transform().SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }

    /// The walls of a 9 x 16 field as the game's layout places them.
    void Walls() {
        Box("topWall", {0, 7.4f}, {10, 0.5f}, kSurfaceLayer, "Wall");
        Box("bottomWall", {0, -7.45f}, {10, 0.5f}, kSurfaceLayer, "Wall");
        Box("leftWall", {-4.75f, 0}, {0.5f, 17}, kSurfaceLayer, "Wall");
        Box("rightWall", {4.75f, 0}, {0.5f, 17}, kSurfaceLayer, "Wall");
    }

    /// A ball with the settings the game uses.
    GameObject* Ball(Vector2 pos, Vector2 velocity, float radius = 0.1f,
                     Transform* parent = nullptr) {
        GameObject* go = rt.scene().CreateObject("Ball", parent);
        go->tag = "Ball";
        go->layer = kBallLayer;
        go->transform().SetPosition(pos);
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetFixedRotation(true);
        rb->SetBullet(true);
        rb->SetVelocity(velocity);
        auto* circle = go->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetMaterial({1.0f, 0.0f});
        circle->SetRestitutionThreshold(0);
        return go;
    }
};

}  // namespace physics_test
