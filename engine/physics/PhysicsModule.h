// PhysicsModule: the Box2D world of one runtime. It makes bodies and fixtures from the
// Rigidbody2D and collider components, keeps them in step with their transforms, steps the
// world once per fixed step and then delivers the contacts to the components.
//
// One fixed step (PhysicsStep, after every component's FixedUpdate):
//  1. Build what is waiting (bodies and fixtures of newly enabled components).
//  2. Carry transform moves into the bodies (kinematic: as a velocity for this step).
//  3. Sweep the balls' paths (BallIntegrator, while useBallIntegrator is on), then step the
//     world (8 velocity and 3 position iterations unless set).
//  4. Write dynamic and kinematic bodies back to their transforms.
//  5. Test the static and kinematic triggers for newly overlapping static and kinematic
//     colliders, which Box2D itself never reports.
//  6. Deliver the contacts that began: OnCollisionEnter for solid contacts and OnTriggerEnter
//     for trigger contacts, to every component of both objects (and of the Rigidbody2D's
//     object when a child's collider is hit), after EnsureStarted. A side whose object was
//     destroyed or deactivated by an earlier delivery of the same step gets nothing more.
// Box2D forbids changing the world inside its callbacks; the listener only collects, so
// component callbacks may create, destroy, activate and deactivate freely.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/RaycastHit2D.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;

namespace engine {

class BallIntegrator;
class Collider;
class Rigidbody2D;
struct SweptBall;

/// The module's record of one Box2D body: a Rigidbody2D's, or the static body of an object
/// that has colliders and no Rigidbody2D above it.
struct PhysicsBody {
    b2Body* body = nullptr;
    Ref<GameObject> owner;
    Rigidbody2D* rigidbody = nullptr;  ///< nullptr for a static collider body
    std::vector<Collider*> colliders;
    size_t index = 0;        ///< place in the module's list
    Vector2 lastPosition{};  ///< the owner's world pose at the last sync
    float lastRotation = 0.0f;
    bool movedStatic = false;   ///< a static body that its transform has moved
    bool teleportNext = false;  ///< the next pose sync jumps (after re-enabling)
    // A body driven to a target during the current step.
    bool driven = false;
    Vector2 targetPosition{};
    float targetRadians = 0.0f;
    Vector2 savedVelocity{};
    float savedAngularVelocity = 0.0f;
    // Balls moved by the BallIntegrator.
    bool swept = false;       ///< moved by the integrator this step (Box2D leaves it alone)
    Vector2 stepVelocity{};   ///< a kinematic body's velocity during the current step
    uint64_t touchingId = 0;  ///< the collider a swept ball still touches (0: none)
};

class PhysicsModule : public Module {
public:
    explicit PhysicsModule(Vector2 gravity = {0, 0});
    ~PhysicsModule() override;
    PhysicsModule(const PhysicsModule&) = delete;
    PhysicsModule& operator=(const PhysicsModule&) = delete;

    /// The module of the current runtime, or nullptr.
    static PhysicsModule* Current();

    /// One fixed step of `dt` seconds; see the file comment for what it does.
    void PhysicsStep(Runtime& rt, float dt) override;

    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);
    int velocityIterations = 8;
    int positionIterations = 3;

    /// Balls go through the BallIntegrator (exact swept bounces) instead of Box2D's solver.
    /// A ball is a dynamic body with bullet, fixedRotation, gravityScale 0 and no drag whose
    /// only collider is a solid circle on its own object with bounciness 1 and friction 0, on
    /// a layer that ignores itself (see IsSweptBall). Off: Box2D moves them as any body.
    bool useBallIntegrator = true;
    /// The integrator's counters (for tests and benchmarks).
    const BallIntegrator& ballIntegrator() const;

    // --- layers -------------------------------------------------------------------
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    uint32_t GetLayerCollisionMask(int layer) const;
    /// Whether colliders on these layers meet (an out-of-range layer counts as layer 0).
    bool LayersCollide(int a, int b) const;

    // --- queries (they build what is waiting first) -------------------------------------
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask);
    /// See Physics2D::CircleCast.
    RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                            int layerMask, float speed, float after);
    Collider* OverlapPoint(Vector2 point, int layerMask);
    /// Builds waiting bodies and fixtures and moves static and dynamic bodies to their
    /// transforms. Kinematic bodies follow their transforms at the next step.
    void SyncTransforms();

    b2World& world() { return *world_; }
    /// Bodies in the world (enabled or not).
    size_t bodyCount() const { return bodies_.size(); }
    /// Pairs of static/kinematic colliders currently overlapping a static/kinematic trigger.
    size_t triggerOverlapCount() const { return overlaps_.size(); }

private:
    friend class Collider;
    friend class Rigidbody2D;
    friend class BallIntegrator;
    class Listener;
    class Filter;
    struct ContactEvent {
        Ref<Collider> a, b;
        bool trigger = false;
        Vector2 point{};
        Vector2 normal{};  ///< from a toward b
    };
    using PairKey = std::pair<uint64_t, uint64_t>;

    // Called by the components.
    void ColliderEnabled(Collider* c);
    void ColliderDisabled(Collider* c);
    void ColliderChanged(Collider* c);
    void ForgetCollider(Collider* c);
    void RigidbodyEnabled(Rigidbody2D* rb);
    void RigidbodyDisabled(Rigidbody2D* rb);
    void RigidbodyChanged(Rigidbody2D* rb);
    void ForgetRigidbody(Rigidbody2D* rb);
    PhysicsBody* EnsureBody(Rigidbody2D* rb);

    // Building and removing.
    void ScanSceneOnce();
    void BuildPending();
    void BuildCollider(Collider* c);
    PhysicsBody* StaticBodyFor(GameObject* go);
    PhysicsBody* NewRecord(GameObject* owner, Rigidbody2D* rb, b2Body* body);
    void DestroyRecord(PhysicsBody* rec);
    void DetachCollider(Collider* c, bool forgetOverlaps);
    void ApplyMass(PhysicsBody* rec);
    void UpdateEnabled(PhysicsBody* rec);
    void ForgetOverlapsOf(const Collider* c);
    void RefilterAll();

    // The step.
    void SyncPoses(float dt);
    void CheckChildColliders(PhysicsBody& rec);
    void WriteBack();
    void FindTriggerOverlaps();
    bool IsSweptBall(const PhysicsBody& rec) const;
    static b2Fixture* FixtureOf(const Collider* c);
    static int LayerOf(const Collider* c);
    void PrepareSweptBalls();
    void OnBeginContact(b2Contact* contact);
    void Deliver();
    void DeliverTo(Collider* self, Collider* other, const ContactEvent& e, bool selfIsA);

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<b2World> world_;
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::unordered_map<uint64_t, PhysicsBody*> staticBodies_;  ///< by owner's InstanceId
    std::vector<Ref<Collider>> pendingColliders_;
    std::vector<Ref<Rigidbody2D>> pendingBodies_;
    std::vector<ContactEvent> events_;
    std::set<PairKey> overlaps_;
    std::unique_ptr<BallIntegrator> integrator_;
    std::vector<SweptBall> sweptBalls_;  ///< this step's balls (the buffer is kept)
    uint32_t layerMasks_[32];
    bool scanned_ = false;
};

}  // namespace engine
