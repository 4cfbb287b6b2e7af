// PhysicsModule: the physics of one runtime. It makes Box2D bodies and fixtures from the
// Rigidbody2D and collider components, keeps them in step with their transforms, keeps the
// swept balls (which have no Box2D body) in its BallIntegrator, steps both once per fixed step
// and then delivers the contacts to the components.
//
// One fixed step (PhysicsStep, after every component's FixedUpdate):
//  0. Keep the kept speeds (KeptSpeed.h): every member's velocity becomes its direction times
//     its keeper's speed, in one pass over the balls.
//  1. Build what is waiting (bodies and fixtures of newly enabled components) and decide again,
//     for the bodies whose settings, colliders or activation changed, whether they are swept
//     balls (see useBallIntegrator) or Box2D bodies.
//  2. Carry transform moves into the bodies (kinematic: as a velocity for this step) and into
//     the balls.
//  3. Sweep the balls' paths (BallIntegrator), then step the world (8 velocity and 3 position
//     iterations unless set).
//  4. Write dynamic and kinematic bodies and the balls back to their transforms.
//  5. Test the balls against the triggers (at their poses before the step, as Box2D tests a
//     body), and the static and kinematic triggers for newly overlapping static and kinematic
//     colliders, which Box2D itself never reports.
//  6. Deliver the contacts that began: OnCollisionEnter for solid contacts and OnTriggerEnter
//     for trigger contacts, to every component of both objects (and of the Rigidbody2D's
//     object when a child's collider is hit) whose class has that callback, after
//     EnsureStarted (which a component still waiting for its Start gets all the same). A side whose
//     object was destroyed or deactivated by an earlier delivery of the same step gets nothing
//     more.
// Box2D forbids changing the world inside its callbacks; the listener only collects, so
// component callbacks may create, destroy, activate and deactivate freely. A steady step
// allocates nothing: its buffers keep their room from step to step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/SweptBall.h"

class b2World;
class b2Body;
struct b2BodyDef;
class b2Contact;
class b2Fixture;

namespace engine {

class BallIntegrator;
class Collider;
class KeptSpeed;
class Rigidbody2D;
enum class ForceMode2D;

/// The module's record of one body: a Rigidbody2D's, or the static body of an object that has
/// colliders and no Rigidbody2D above it. A swept ball's record has no Box2D body.
struct PhysicsBody {
    b2Body* body = nullptr;  ///< null while it is a swept ball
    Ref<GameObject> owner;
    Rigidbody2D* rigidbody = nullptr;  ///< nullptr for a static collider body
    std::vector<Collider*> colliders;
    size_t index = 0;        ///< place in the module's order of bodies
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
    Vector2 stepVelocity{};  ///< a kinematic body's velocity during the current step
    // A swept ball: its motion is the BallIntegrator's.
    bool swept = false;
    int ball = -1;       ///< its place in the integrator's balls while in play, else -1
    SweptBall parked;    ///< its motion and settings while it is out of play
    bool dirty = false;  ///< waits for the module to decide again what kind of body it is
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

    /// Balls live in the BallIntegrator (exact swept bounces) instead of Box2D. A ball is a
    /// dynamic body with bullet, fixedRotation, gravityScale 0 and no linear drag whose only
    /// collider is a solid circle centred on its own object with bounciness 1, friction 0 and
    /// restitution threshold 0, on a layer that ignores itself, and that is not being moved by
    /// MovePosition or MoveRotation. Such a ball has no Box2D body. Off: Box2D moves them as any
    /// body.
    bool useBallIntegrator = true;
    /// The integrator's store and counters (for tests and benchmarks).
    const BallIntegrator& ballIntegrator() const;
    BallIntegrator& ballIntegrator();
    /// Whether `rb` is a swept ball now (for tests).
    bool IsSwept(const Rigidbody2D* rb) const;
    /// Moves the balls by `dt` as a step does, without the rest of the step (for benchmarks of
    /// the integrator alone); the contacts they meet are dropped.
    void SweepBallsOnly(float dt);
    /// Debug builds: checks the module's records against each other, against Box2D's bodies
    /// and fixtures and against the integrator's order of balls, and returns the first
    /// inconsistency found ("" when all agree). Release builds check nothing and return "".
    std::string Validate() const;
    /// Debug builds: Validate() after every step, an inconsistency stopping the program with
    /// its message (the physics tests turn this on).
    bool validateEveryStep = false;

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
    /// Bodies, swept balls included (enabled or not).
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
    void RigidbodyMoved(Rigidbody2D* rb);
    void ForgetRigidbody(Rigidbody2D* rb);
    void SetKeptSpeed(Rigidbody2D* rb, KeptSpeed* keeper, const Component* owner);
    PhysicsBody* EnsureBody(Rigidbody2D* rb);
    /// A Box2D body of `rb`'s settings in that pose and motion (made disabled).
    static b2BodyDef BodyDef(const Rigidbody2D& rb, b2Vec2 position, float angle, b2Vec2 velocity,
                             float angularVelocity);
    // A body's motion, whether Box2D or the integrator keeps it.
    Vector2 VelocityOf(const PhysicsBody& rec) const;
    void SetVelocityOf(PhysicsBody& rec, Vector2 v);
    float AngularVelocityOf(const PhysicsBody& rec) const;  ///< radians per second
    void SetAngularVelocityOf(PhysicsBody& rec, float w);
    void AddForceTo(PhysicsBody& rec, Vector2 force, ForceMode2D mode);
    Vector2 PositionOf(const PhysicsBody& rec) const;
    float AngleOf(const PhysicsBody& rec) const;  ///< radians
    bool IsAwake(const PhysicsBody& rec) const;
    bool OverlapPoint(const Collider* c, Vector2 point) const;

    // Building and removing.
    void ScanSceneOnce();
    void BuildPending();
    void BuildCollider(Collider* c);
    b2Fixture* MakeFixture(Collider* c, PhysicsBody* rec);
    PhysicsBody* StaticBodyFor(GameObject* go);
    PhysicsBody* NewRecord(GameObject* owner, Rigidbody2D* rb, b2Body* body);
    void DestroyRecord(PhysicsBody* rec);
    void DetachCollider(Collider* c, bool forgetOverlaps);
    void ApplyMass(PhysicsBody* rec);
    void UpdateEnabled(PhysicsBody* rec);
    bool WantsEnabled(const PhysicsBody* rec) const;
    void ForgetOverlapsOf(const Collider* c);
    void RefilterAll();

    // Balls and bodies: which kind each body is.
    void MarkDirty(PhysicsBody* rec);
    void MarkAllDirty();
    /// Decides again for every body marked since the last time.
    void Classify();
    bool IsSweptBall(const PhysicsBody& rec) const;
    void ToSwept(PhysicsBody* rec);
    void ToBox2D(PhysicsBody* rec);
    /// Puts a swept ball into play (the integrator's balls) or takes it out.
    void Unpark(PhysicsBody* rec);
    void Park(PhysicsBody* rec);
    /// A ball's record wherever it is kept: in the integrator's arrays while it is in play,
    /// parked in its PhysicsBody while it is out.
    struct BallParts {
        SweptBallHot& hot;
        SweptBallCold& cold;
    };
    struct ConstBallParts {
        const SweptBallHot& hot;
        const SweptBallCold& cold;
    };
    BallParts BallOf(PhysicsBody& rec);
    ConstBallParts BallOf(const PhysicsBody& rec) const;
    /// After a change to a ball's force, spin or mass: the integrator learns what it waits for.
    void BallChanged(PhysicsBody& rec);
    /// Keeps worldBodies_ in the order of bodies_.
    void AddWorldBody(PhysicsBody* rec);
    void RemoveWorldBody(PhysicsBody* rec);

    // Speed keeping (PhysicsSpeeds.cpp).
    /// The keeper's number (1 and up), given on first use.
    uint32_t KeeperNumber(KeptSpeed* keeper);
    /// Sets every kept body's velocity to its direction times its keeper's speed.
    void KeepSpeeds();

    // The step.
    void Prepare();
    void SyncPoses(float dt);
    void SyncBalls();
    void CheckChildColliders(PhysicsBody& rec);
    void NoteStepVelocities();
    void WriteBack();
    void WriteBackBalls();
    void FindBallTriggerTouches();
    void FindTriggerOverlaps();
    static b2Fixture* FixtureOf(const Collider* c);
    static int LayerOf(const Collider* c);
    void OnBeginContact(b2Contact* contact);
    void Deliver();
    void DeliverTo(Collider* self, Collider* other, const ContactEvent& e, bool selfIsA);

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<b2World> world_;
    /// Every record in the order bodies were made (a removed one's place goes to the last).
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    /// The records that have a Box2D body, in the order of bodies_.
    std::vector<PhysicsBody*> worldBodies_;
    std::unordered_map<uint64_t, PhysicsBody*> staticBodies_;  ///< by owner's InstanceId
    std::vector<Ref<Collider>> pendingColliders_;
    std::vector<Ref<Rigidbody2D>> pendingBodies_;
    std::vector<Ref<Collider>> buildingColliders_;  ///< the batch being built (room kept)
    std::vector<Ref<Rigidbody2D>> buildingBodies_;
    std::vector<PhysicsBody*> dirty_;
    std::vector<ContactEvent> events_;
    std::vector<ContactEvent> delivering_;   ///< the events being delivered (room kept)
    std::vector<ContactEvent> ballTouches_;  ///< balls entering triggers this step
    std::vector<Ref<Component>> receivers_;  ///< one delivery's components (room kept)
    std::vector<PairKey> overlaps_;          ///< sorted
    std::vector<PairKey> overlapsNow_;       ///< this step's, sorted (room kept)
    std::vector<b2Fixture*> found_;          ///< a query's fixtures (room kept)
    std::vector<PairKey> ballTriggers_;      ///< (ball, trigger) collider ids touching, sorted
    std::vector<PairKey> ballTriggersNow_;
    std::vector<Collider*> rebuild_;  ///< child colliders to remake (room kept)
    std::unique_ptr<BallIntegrator> integrator_;
    /// Speed keeping: the keepers by number - 1, how many bodies each keeps, their speeds in
    /// this step, every kept body, and this step's odd members (room kept).
    struct OddMember {
        uint64_t order = 0;  ///< its owner's place in the scene's passes
        Ref<Rigidbody2D> body;
        Vector2 velocity{};
    };
    std::vector<KeptSpeed*> keepers_;
    std::vector<size_t> keeperMembers_;
    std::vector<float> keptSpeeds_;
    std::vector<Rigidbody2D*> keptBodies_;
    std::vector<uint32_t> oddMasks_;
    std::vector<OddMember> odd_;
    uint32_t layerMasks_[32];
    bool scanned_ = false;
    bool integratorWasOn_ = true;
};

}  // namespace engine
