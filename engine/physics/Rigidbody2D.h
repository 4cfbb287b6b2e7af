// Rigidbody2D: gives its object (and the colliders on it and its children) a Box2D body that
// is dynamic (moved by the world), kinematic (moved by its velocity or its transform) or
// static.
//
// Rules the runtime keeps:
//  - The body follows the transform: a transform moved between steps moves the body at the
//    next sync. A kinematic body is moved there by a velocity for one step (so balls meet a
//    moving block as a moving surface, never a teleport); a move longer than one world unit
//    in a step, and any move of a static or dynamic body, is a teleport.
//  - The transform follows the body: after every step dynamic and kinematic bodies write their
//    position and rotation back to their objects.
//  - The body is disabled while its object is inactive, and comes back at rest (no velocity)
//    when the object is activated again (a pooled ball). Destroying the object removes it.
//
// A ball, as the game needs it: bodyType Dynamic, gravityScale 0, fixedRotation true,
// bullet true (continuous collision; with it off, balls leave the field at 25 units/s), and a
// CircleCollider2D with material {bounciness 1, friction 0} and restitutionThreshold 0; its
// layer made not to meet itself with Physics2D::IgnoreLayerCollision(ballLayer, ballLayer).
// Its speed is set in FixedUpdate, which runs before every physics step. Such a ball is moved
// by the BallIntegrator (exact swept bounces) while PhysicsModule::useBallIntegrator is on, and
// has no Box2D body then (body() is null): everything below works on it all the same.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

class PhysicsModule;
class KeptSpeed;
struct PhysicsBody;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
    Force,   ///< applied over the next step (world units * mass / s^2)
    Impulse  ///< an instant change of momentum (velocity += impulse / mass)
};

class Rigidbody2D : public Component {
    BS_COMPONENT(Rigidbody2D)
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D&) = default;  ///< copies the settings, not the body
    ~Rigidbody2D() override;

    /// Reads "bodyType" ("Dynamic", "Kinematic", "Static"), "gravityScale", "fixedRotation",
    /// "bullet", "collisionDetection" ("Discrete", "Continuous": the same as bullet), "mass",
    /// "linearDrag", "angularDrag", "simulated".
    void Configure(const ConfigFields& fields) override;

    RigidbodyType2D bodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D type);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool fixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    /// Continuous collision against other dynamic bodies too (Box2D always sweeps dynamic
    /// bodies against static and kinematic ones).
    bool bullet() const { return bullet_; }
    void SetBullet(bool bullet);
    /// The body's mass, independent of its colliders' sizes (1 unless set).
    float mass() const { return mass_; }
    void SetMass(float mass);
    float linearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    /// A body that is not simulated takes no part in the world (no contacts, no queries).
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    /// World units per second.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Pushes a dynamic body through its centre of mass; ignored by other body types.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Keeps the body's speed with `keeper` from the next step on (see KeptSpeed.h), for
    /// `owner`, whose place in the scene's passes orders the odd cases; nullptr: none.
    void SetKeptSpeed(KeptSpeed* keeper, const Component* owner);
    KeptSpeed* keptSpeed() const { return live_.keeper; }
    /// Moves the body to `position` during the next step (by velocity, so it sweeps what lies
    /// between) and leaves it there at rest relative to its own velocity.
    void MovePosition(Vector2 position);
    /// Turns the body to `degrees` during the next step.
    void MoveRotation(float degrees);
    /// The body's world position and rotation (the transform's before the body is made).
    Vector2 position() const;
    float rotation() const;
    bool IsAwake() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The Box2D body, or nullptr before the first physics sync and while it is a swept ball.
    /// For engine code and tests.
    b2Body* body() const;

private:
    friend class PhysicsModule;
    /// Makes the body's record now if it is still waiting for the next sync.
    PhysicsBody* EnsureBody() const;

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1.0f;
    bool fixedRotation_ = false;
    bool bullet_ = false;
    float mass_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.0f;
    bool simulated_ = true;

    /// Runtime state owned by the PhysicsModule; a copied component starts without any.
    struct Live {
        PhysicsModule* module = nullptr;
        PhysicsBody* body = nullptr;
        bool queued = false;
        Vector2 velocity{};         ///< kept until the body exists
        float angularVelocity = 0;  ///< radians per second, kept until the body exists
        bool hasMovePosition = false;
        Vector2 movePosition{};
        bool hasMoveRotation = false;
        float moveRotation = 0;  ///< degrees
        KeptSpeed* keeper = nullptr;
        const Component* keeperOwner = nullptr;
        uint32_t keeperNumber = 0;  ///< the keeper's number in the module (0: none)
        bool kept = false;          ///< among the module's kept bodies
        Live() = default;
        Live(const Live&) : Live() {}
        Live& operator=(const Live&) { return *this; }
    };
    mutable Live live_;
};

}  // namespace engine
