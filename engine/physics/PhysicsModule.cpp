// The Box2D world of a runtime: building bodies from components, the fixed step with its
// transform sync, the explicit trigger test for non-dynamic bodies, and contact delivery.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

/// A transform move longer than this in one step is a teleport, not a sweep: Box2D would clamp
/// the velocity of such a move, and nothing in the game moves that fast smoothly.
constexpr float kMaxSweptMove = 1.0f;
/// Rays longer than this are cut here, to keep the segment's arithmetic finite.
constexpr float kMaxRayLength = 1.0e5f;

int SafeLayer(int layer) {
    return (layer >= 0 && layer < 32) ? layer : 0;
}

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
PhysicsBody* RecordOf(b2Body* b) {
    return reinterpret_cast<PhysicsBody*>(b->GetUserData().pointer);
}

b2BodyType ToB2(RigidbodyType2D t) {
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

/// Still taking part: alive, enabled, active, and not waiting to be destroyed.
bool Present(const Collider* c) {
    if (!c || !c->IsAlive() || !c->isActiveAndEnabled()) return false;
    for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
        if (g->isPendingDestroy()) return false;
    return true;
}

float WrapRadians(float a) {
    while (a > b2_pi) a -= 2.0f * b2_pi;
    while (a < -b2_pi) a += 2.0f * b2_pi;
    return a;
}

/// Pose of `child` in the frame of `owner` (position rotated into the owner's axes).
void RelativePose(const GameObject* owner, const GameObject* child, Vector2& pos, float& deg) {
    const Transform& bt = owner->transform();
    const Transform& ct = child->transform();
    float bdeg = bt.rotation();
    pos = (ct.position() - bt.position()).Rotated(-bdeg);
    deg = ct.rotation() - bdeg;
}

}  // namespace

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
        Collider* ca = ColliderOf(a);
        Collider* cb = ColliderOf(b);
        if (!ca || !cb) return false;
        // Swept balls meet static and kinematic surfaces in the BallIntegrator only.
        if (SweptAgainst(a, b) || SweptAgainst(b, a)) return false;
        return module_.LayersCollide(ca->live_.layer, cb->live_.layer);
    }

private:
    static bool SweptAgainst(b2Fixture* ball, b2Fixture* other) {
        const PhysicsBody* rec = RecordOf(ball->GetBody());
        if (!rec || !rec->swept) return false;
        const PhysicsBody* orec = RecordOf(other->GetBody());
        return (orec && orec->swept) ||
               (!other->IsSensor() && other->GetBody()->GetType() != b2_dynamicBody);
    }
    PhysicsModule& module_;
};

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
    for (auto& rec : bodies_)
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
    for (auto& rec : bodies_)
        for (Collider* c : rec->colliders)
            if (c->live_.fixture) c->live_.fixture->Refilter();
}

// --- what the components report ----------------------------------------------------------

void PhysicsModule::ColliderEnabled(Collider* c) {
    c->live_.module = this;
    if (c->live_.fixture || c->live_.queued) return;
    c->live_.queued = true;
    pendingColliders_.push_back(Ref<Collider>(c));
}

void PhysicsModule::ColliderDisabled(Collider* c) {
    c->live_.queued = false;
    DetachCollider(c, true);
}

void PhysicsModule::ColliderChanged(Collider* c) {
    if (!c->live_.fixture) return;  // not made yet: it will read the new settings
    DetachCollider(c, false);
    if (c->isActiveAndEnabled()) ColliderEnabled(c);
}

void PhysicsModule::ForgetCollider(Collider* c) {
    c->live_.queued = false;
    DetachCollider(c, true);
    c->live_.module = nullptr;
}

void PhysicsModule::RigidbodyEnabled(Rigidbody2D* rb) {
    rb->live_.module = this;
    if (PhysicsBody* rec = rb->live_.body) {
        rec->teleportNext = true;
        UpdateEnabled(rec);
        return;
    }
    if (rb->live_.queued) return;
    rb->live_.queued = true;
    pendingBodies_.push_back(Ref<Rigidbody2D>(rb));
}

void PhysicsModule::RigidbodyDisabled(Rigidbody2D* rb) {
    rb->live_.queued = false;
    PhysicsBody* rec = rb->live_.body;
    if (!rec) return;
    GameObject* go = rb->gameObject();
    if (go && !go->activeInHierarchy()) {
        // A deactivated object comes back at rest (pooled balls are fired from rest).
        rec->body->SetLinearVelocity(b2Vec2_zero);
        rec->body->SetAngularVelocity(0.0f);
        rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
    }
    rec->body->SetEnabled(false);
}

void PhysicsModule::RigidbodyChanged(Rigidbody2D* rb) {
    PhysicsBody* rec = rb->live_.body;
    if (!rec) return;
    b2Body* b = rec->body;
    if (b->GetType() != ToB2(rb->type_)) b->SetType(ToB2(rb->type_));
    b->SetGravityScale(rb->gravityScale_);
    b->SetFixedRotation(rb->fixedRotation_);
    b->SetBullet(rb->bullet_);
    b->SetLinearDamping(rb->linearDrag_);
    b->SetAngularDamping(rb->angularDrag_);
    ApplyMass(rec);
    UpdateEnabled(rec);
}

void PhysicsModule::ForgetRigidbody(Rigidbody2D* rb) {
    rb->live_.queued = false;
    rb->live_.module = nullptr;
    PhysicsBody* rec = rb->live_.body;
    if (!rec) return;
    rb->live_.body = nullptr;
    rec->rigidbody = nullptr;
    // Colliders still in use move to whatever holds them now (a body above, or their own
    // static body).
    std::vector<Collider*> orphans = rec->colliders;
    for (Collider* c : orphans) DetachCollider(c, false);
    DestroyRecord(rec);
    for (Collider* c : orphans)
        if (c->isActiveAndEnabled()) ColliderEnabled(c);
}

// --- building --------------------------------------------------------------------------

void PhysicsModule::ScanSceneOnce() {
    if (scanned_) return;
    scanned_ = true;
    // Components enabled before the module was added have not reported themselves.
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return;
    for (Rigidbody2D* rb : rt->scene().FindObjectsOfType<Rigidbody2D>())
        if (rb->enabled() && !rb->live_.module) RigidbodyEnabled(rb);
    for (Collider* c : rt->scene().FindObjectsOfType<Collider>())
        if (c->enabled() && !c->live_.module) ColliderEnabled(c);
}

PhysicsBody* PhysicsModule::NewRecord(GameObject* owner, Rigidbody2D* rb, b2Body* body) {
    auto rec = std::make_unique<PhysicsBody>();
    rec->body = body;
    rec->owner = Ref<GameObject>(owner);
    rec->rigidbody = rb;
    rec->index = bodies_.size();
    rec->lastPosition = owner->transform().position();
    rec->lastRotation = owner->transform().rotation();
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rec.get());
    bodies_.push_back(std::move(rec));
    return bodies_.back().get();
}

void PhysicsModule::DestroyRecord(PhysicsBody* rec) {
    for (Collider* c : rec->colliders) {
        c->live_.fixture = nullptr;
        c->live_.body = nullptr;
    }
    if (!rec->rigidbody) {
        if (GameObject* go = rec->owner.get())
            staticBodies_.erase(go->InstanceId());
        else
            for (auto it = staticBodies_.begin(); it != staticBodies_.end(); ++it)
                if (it->second == rec) {
                    staticBodies_.erase(it);
                    break;
                }
    }
    world_->DestroyBody(rec->body);
    size_t i = rec->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

PhysicsBody* PhysicsModule::EnsureBody(Rigidbody2D* rb) {
    if (rb->live_.body) return rb->live_.body;
    rb->live_.module = this;
    rb->live_.queued = false;
    GameObject* go = rb->gameObject();
    const Transform& t = go->transform();
    b2BodyDef def;
    def.type = ToB2(rb->type_);
    def.position = ToB2(t.position());
    def.angle = t.rotation() * kDeg2Rad;
    def.linearVelocity = ToB2(rb->live_.velocity);
    def.angularVelocity = rb->live_.angularVelocity;
    def.gravityScale = rb->gravityScale_;
    def.fixedRotation = rb->fixedRotation_;
    def.bullet = rb->bullet_;
    def.linearDamping = rb->linearDrag_;
    def.angularDamping = rb->angularDrag_;
    def.enabled = false;  // UpdateEnabled decides
    PhysicsBody* rec = NewRecord(go, rb, world_->CreateBody(&def));
    rb->live_.body = rec;
    ApplyMass(rec);
    UpdateEnabled(rec);
    // Colliders below that were made before this body (on their own static body or on a body
    // further up) now belong to it.
    for (Collider* c : go->GetComponentsInChildren<Collider>(false)) {
        if (!c->live_.fixture || c->live_.body == rec) continue;
        Rigidbody2D* owner = nullptr;
        for (GameObject* g = c->gameObject(); g && !owner; g = g->parentObject())
            if (auto* r = g->GetComponent<Rigidbody2D>(); r && r->enabled()) owner = r;
        if (owner != rb) continue;
        DetachCollider(c, false);
        ColliderEnabled(c);
    }
    return rec;
}

PhysicsBody* PhysicsModule::StaticBodyFor(GameObject* go) {
    auto it = staticBodies_.find(go->InstanceId());
    if (it != staticBodies_.end()) return it->second;
    const Transform& t = go->transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(t.position());
    def.angle = t.rotation() * kDeg2Rad;
    PhysicsBody* rec = NewRecord(go, nullptr, world_->CreateBody(&def));
    staticBodies_[go->InstanceId()] = rec;
    return rec;
}

void PhysicsModule::BuildPending() {
    ScanSceneOnce();
    // Bodies first, so that colliders find them.
    while (!pendingBodies_.empty()) {
        std::vector<Ref<Rigidbody2D>> batch;
        batch.swap(pendingBodies_);
        for (auto& r : batch) {
            Rigidbody2D* rb = r.get();
            if (!rb || !rb->live_.queued) continue;
            rb->live_.queued = false;
            if (rb->isActiveAndEnabled()) EnsureBody(rb);
        }
    }
    while (!pendingColliders_.empty()) {
        std::vector<Ref<Collider>> batch;
        batch.swap(pendingColliders_);
        for (auto& r : batch) {
            Collider* c = r.get();
            if (!c || !c->live_.queued) continue;
            c->live_.queued = false;
            if (c->isActiveAndEnabled() && !c->live_.fixture) BuildCollider(c);
        }
    }
}

void PhysicsModule::BuildCollider(Collider* c) {
    GameObject* go = c->gameObject();
    Rigidbody2D* rb = nullptr;
    for (GameObject* g = go; g && !rb; g = g->parentObject())
        if (auto* r = g->GetComponent<Rigidbody2D>(); r && r->enabled()) rb = r;
    PhysicsBody* rec = rb ? EnsureBody(rb) : StaticBodyFor(go);

    if (!c->live_.baked) {
        c->live_.baked = true;
        c->live_.bakedScale = go->transform().lossyScale();
    }
    Vector2 rel{};
    float relDeg = 0.0f;
    if (GameObject* owner = rec->owner.get(); owner && owner != go)
        RelativePose(owner, go, rel, relDeg);
    c->live_.relPosition = rel;
    c->live_.relRotation = relDeg;
    c->live_.layer = SafeLayer(go->layer);
    if (go->layer != c->live_.layer)
        Log::Warning("Physics: layer " + std::to_string(go->layer) + " of " + go->name +
                     " is out of range 0..31; layer 0 is used");

    b2Transform toBody(ToB2(rel), b2Rot(relDeg * kDeg2Rad));
    std::unique_ptr<b2Shape> shape = c->MakeShape(c->live_.bakedScale, toBody);
    if (!shape) {
        if (!rec->rigidbody && rec->colliders.empty()) DestroyRecord(rec);
        return;
    }
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.isSensor = c->isTrigger_;
    fd.density = c->density_;
    fd.friction = c->material_.friction;
    fd.restitution = c->material_.bounciness;
    fd.restitutionThreshold = c->restitutionThreshold_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->live_.fixture = rec->body->CreateFixture(&fd);
    c->live_.body = rec;
    c->live_.module = this;
    rec->colliders.push_back(c);
    ApplyMass(rec);
}

void PhysicsModule::DetachCollider(Collider* c, bool forgetOverlaps) {
    if (forgetOverlaps) ForgetOverlapsOf(c);
    PhysicsBody* rec = c->live_.body;
    if (!rec) return;
    if (c->live_.fixture) rec->body->DestroyFixture(c->live_.fixture);
    c->live_.fixture = nullptr;
    c->live_.body = nullptr;
    auto& v = rec->colliders;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    if (!rec->rigidbody) {
        if (v.empty()) DestroyRecord(rec);
    } else {
        ApplyMass(rec);
    }
}

void PhysicsModule::ApplyMass(PhysicsBody* rec) {
    b2Body* b = rec->body;
    if (!rec->rigidbody || b->GetType() != b2_dynamicBody) return;
    // The body's mass is the Rigidbody2D's, whatever the colliders' areas; the rotational
    // inertia keeps the shape's distribution.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float m = std::max(rec->rigidbody->mass_, 1e-4f);
    float cc = b2Dot(md.center, md.center);
    if (md.mass > 0.0f) {
        float centralI = md.I - md.mass * cc;
        md.I = centralI * (m / md.mass) + m * cc;
    } else {
        md.center = b2Vec2_zero;
        md.I = 0.0f;
    }
    md.mass = m;
    b->SetMassData(&md);
}

void PhysicsModule::UpdateEnabled(PhysicsBody* rec) {
    GameObject* go = rec->owner.get();
    Rigidbody2D* rb = rec->rigidbody;
    bool want = go && go->activeInHierarchy() && (!rb || (rb->enabled() && rb->simulated_));
    if (rec->body->IsEnabled() != want) rec->body->SetEnabled(want);
}

void PhysicsModule::ForgetOverlapsOf(const Collider* c) {
    if (overlaps_.empty()) return;
    uint64_t id = c->InstanceId();
    for (auto it = overlaps_.begin(); it != overlaps_.end();)
        it = (it->first == id || it->second == id) ? overlaps_.erase(it) : std::next(it);
}

// --- the step --------------------------------------------------------------------------

void PhysicsModule::SyncTransforms() {
    BuildPending();
    SyncPoses(0.0f);
}

void PhysicsModule::SyncPoses(float dt) {
    // By index: rebuilding a child's fixture never adds or removes bodies, but stay safe.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PhysicsBody& rec = *bodies_[i];
        b2Body* b = rec.body;
        if (!b->IsEnabled()) continue;
        GameObject* go = rec.owner.get();
        if (!go) continue;
        CheckChildColliders(rec);

        Rigidbody2D* rb = rec.rigidbody;
        bool hasMove = rb && (rb->live_.hasMovePosition || rb->live_.hasMoveRotation);
        const Transform& t = go->transform();
        Vector2 pos = t.position();
        float deg = t.rotation();
        bool moved = pos != rec.lastPosition || deg != rec.lastRotation;
        if (!moved && !hasMove) continue;

        b2BodyType type = b->GetType();
        if (type == b2_staticBody) {
            if (hasMove) {
                if (rb->live_.hasMovePosition) go->transform().SetPosition(rb->live_.movePosition);
                if (rb->live_.hasMoveRotation) go->transform().SetRotation(rb->live_.moveRotation);
                rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
                pos = t.position();
                deg = t.rotation();
            }
            b->SetTransform(ToB2(pos), deg * kDeg2Rad);
            rec.movedStatic = true;
            rec.lastPosition = pos;
            rec.lastRotation = deg;
            continue;
        }
        // Moves by the transform and by MovePosition/MoveRotation are swept through a velocity
        // during the step; queries between steps (dt = 0) leave them for the step.
        Vector2 target = pos;
        float targetRad = deg * kDeg2Rad;
        if (hasMove) {
            if (rb->live_.hasMovePosition)
                target = rb->live_.movePosition;
            else
                target = FromB2(b->GetPosition());
            targetRad =
                rb->live_.hasMoveRotation ? rb->live_.moveRotation * kDeg2Rad : b->GetAngle();
        }
        bool sweep = (type == b2_kinematicBody || hasMove) && !rec.teleportNext;
        Vector2 delta = target - FromB2(b->GetPosition());
        if (sweep && delta.SqrMagnitude() > kMaxSweptMove * kMaxSweptMove) sweep = false;
        if (!sweep) {
            if (dt <= 0.0f && type == b2_kinematicBody && !rec.teleportNext) continue;
            b->SetTransform(ToB2(target), targetRad);
            rec.teleportNext = false;
            if (hasMove) continue;  // written back after the step
            rec.lastPosition = pos;
            rec.lastRotation = deg;
            continue;
        }
        if (dt <= 0.0f) continue;
        rec.driven = true;
        rec.targetPosition = target;
        rec.targetRadians = targetRad;
        rec.savedVelocity = FromB2(b->GetLinearVelocity());
        rec.savedAngularVelocity = b->GetAngularVelocity();
        b->SetLinearVelocity(ToB2(delta / dt));
        b->SetAngularVelocity(WrapRadians(targetRad - b->GetAngle()) / dt);
    }
}

void PhysicsModule::CheckChildColliders(PhysicsBody& rec) {
    GameObject* owner = rec.owner.get();
    // A copy: a rebuilt fixture is appended to rec.colliders and must not be visited again.
    const std::vector<Collider*> colliders = rec.colliders;
    for (Collider* c : colliders) {
        if (c->live_.body != &rec) continue;
        GameObject* go = c->gameObject();
        if (SafeLayer(go->layer) != c->live_.layer) {
            c->live_.layer = SafeLayer(go->layer);
            c->live_.fixture->Refilter();
        }
        if (go == owner) continue;
        Vector2 rel;
        float relDeg;
        RelativePose(owner, go, rel, relDeg);
        if ((rel - c->live_.relPosition).SqrMagnitude() < 1e-8f &&
            std::fabs(relDeg - c->live_.relRotation) < 1e-3f)
            continue;
        // The child moved within its body: remake the fixture where it is now.
        DetachCollider(c, false);
        BuildCollider(c);
    }
}

void PhysicsModule::WriteBack() {
    for (auto& up : bodies_) {
        PhysicsBody& rec = *up;
        b2Body* b = rec.body;
        GameObject* go = rec.owner.get();
        if (!go || !b->IsEnabled()) continue;
        Rigidbody2D* rb = rec.rigidbody;
        if (rec.driven) {
            // Land exactly on the target and take back the body's own velocity.
            rec.driven = false;
            b->SetTransform(ToB2(rec.targetPosition), rec.targetRadians);
            b->SetLinearVelocity(ToB2(rec.savedVelocity));
            b->SetAngularVelocity(rec.savedAngularVelocity);
            if (rb && (rb->live_.hasMovePosition || rb->live_.hasMoveRotation)) {
                go->transform().SetPosition(rec.targetPosition);
                go->transform().SetRotation(rec.targetRadians * kRad2Deg);
            }
        } else if (b->GetType() != b2_staticBody &&
                   (b->IsAwake() || (rb && rb->live_.hasMovePosition) ||
                    (rb && rb->live_.hasMoveRotation))) {
            go->transform().SetPosition(FromB2(b->GetPosition()));
            go->transform().SetRotation(b->GetAngle() * kRad2Deg);
        }
        if (rb) rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
    }
    // A second pass: a parent written after its child moves the child too.
    for (auto& up : bodies_) {
        PhysicsBody& rec = *up;
        GameObject* go = rec.owner.get();
        if (!go || !rec.body->IsEnabled() || rec.body->GetType() == b2_staticBody) continue;
        rec.lastPosition = go->transform().position();
        rec.lastRotation = go->transform().rotation();
    }
}

void PhysicsModule::FindTriggerOverlaps() {
    // Box2D makes no contact between two non-dynamic bodies, so a kinematic block reaching a
    // static sensor would pass silently. Every non-dynamic trigger is tested here against the
    // non-dynamic colliders around it; pairs with a dynamic body are Box2D's own.
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    } query;
    std::set<PairKey> current;
    for (auto& up : bodies_) {
        PhysicsBody& rec = *up;
        b2Body* b = rec.body;
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        for (Collider* trig : rec.colliders) {
            if (!trig->isTrigger_ || !trig->live_.fixture) continue;
            b2Fixture* tf = trig->live_.fixture;
            query.found.clear();
            world_->QueryAABB(&query, tf->GetAABB(0));
            for (b2Fixture* f : query.found) {
                b2Body* ob = f->GetBody();
                if (ob == b || ob->GetType() == b2_dynamicBody) continue;
                Collider* other = ColliderOf(f);
                PhysicsBody* orec = RecordOf(ob);
                if (!other || !orec) continue;
                bool moving = b->GetType() == b2_kinematicBody || rec.movedStatic ||
                              ob->GetType() == b2_kinematicBody || orec->movedStatic;
                if (!moving || !LayersCollide(trig->live_.layer, other->live_.layer)) continue;
                if (!b2TestOverlap(tf->GetShape(), 0, f->GetShape(), 0, b->GetTransform(),
                                   ob->GetTransform()))
                    continue;
                uint64_t ia = trig->InstanceId(), ib = other->InstanceId();
                PairKey key = ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
                if (!current.insert(key).second || overlaps_.count(key)) continue;
                ContactEvent e;
                e.a = Ref<Collider>(trig);
                e.b = Ref<Collider>(other);
                e.trigger = true;
                events_.push_back(e);
            }
        }
    }
    overlaps_.swap(current);
}

void PhysicsModule::OnBeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = ColliderOf(fa);
    Collider* b = ColliderOf(fb);
    if (!a || !b) return;
    ContactEvent e;
    e.a = Ref<Collider>(a);
    e.b = Ref<Collider>(b);
    e.trigger = fa->IsSensor() || fb->IsSensor();
    if (!e.trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.normal = FromB2(wm.normal);
        if (contact->GetManifold()->pointCount > 0) e.point = FromB2(wm.points[0]);
    }
    events_.push_back(e);
}

void PhysicsModule::PhysicsStep(Runtime&, float dt) {
    BuildPending();
    SyncPoses(dt);
    PrepareSweptBalls();
    // The balls' paths are swept first, against the blocks where they will stand at the end of
    // the step; Box2D then only carries each ball along its result (it meets nothing there but
    // triggers) and the balls get their bounced velocities back afterwards.
    if (!sweptBalls_.empty()) integrator_->Step(*this, sweptBalls_, dt);
    world_->Step(dt, velocityIterations, positionIterations);
    WriteBack();
    for (SweptBall& ball : sweptBalls_) {
        b2Body* b = ball.rec->body;
        // What Box2D added on its own (a pending force) stays with the ball.
        b->SetLinearVelocity(ball.velocity + (b->GetLinearVelocity() - ball.carry));
    }
    FindTriggerOverlaps();
    Deliver();
}

const BallIntegrator& PhysicsModule::ballIntegrator() const {
    return *integrator_;
}

b2Fixture* PhysicsModule::FixtureOf(const Collider* c) {
    return c->live_.fixture;
}
int PhysicsModule::LayerOf(const Collider* c) {
    return c->live_.layer;
}

bool PhysicsModule::IsSweptBall(const PhysicsBody& rec) const {
    const Rigidbody2D* rb = rec.rigidbody;
    if (!useBallIntegrator || !rb || rec.driven) return false;
    if (rb->type_ != RigidbodyType2D::Dynamic || !rb->bullet_ || !rb->fixedRotation_ ||
        rb->gravityScale_ != 0.0f || rb->linearDrag_ != 0.0f)
        return false;
    if (rec.colliders.size() != 1) return false;
    const Collider* c = rec.colliders[0];
    const b2Fixture* f = c->live_.fixture;
    if (!f || c->gameObject() != rec.owner.get() || c->isTrigger_ ||
        f->GetShape()->GetType() != b2Shape::e_circle)
        return false;
    if (c->material_.bounciness < 1.0f || c->material_.friction != 0.0f) return false;
    return !LayersCollide(c->live_.layer, c->live_.layer);
}

void PhysicsModule::PrepareSweptBalls() {
    // Decided afresh every step: a ball switched off, reconfigured or driven by MovePosition
    // this step goes back to Box2D at once.
    sweptBalls_.clear();
    for (auto& up : bodies_) {
        PhysicsBody& rec = *up;
        b2Body* b = rec.body;
        // How a kinematic body moves during this step (a transform move is a velocity now).
        rec.stepVelocity =
            b->GetType() == b2_kinematicBody ? FromB2(b->GetLinearVelocity()) : Vector2{};
        bool swept = IsSweptBall(rec);
        if (swept != rec.swept) {
            rec.swept = swept;
            rec.touchingId = 0;
            // A ball carried by the integrator must not be put to sleep by Box2D.
            b->SetSleepingAllowed(!swept);
            // Contacts made under the old rule are filtered again.
            for (Collider* c : rec.colliders)
                if (c->live_.fixture) c->live_.fixture->Refilter();
        }
        if (!b->IsEnabled()) rec.touchingId = 0;  // a pooled ball comes back touching nothing
        if (!swept || !b->IsEnabled()) continue;
        SweptBall ball;
        ball.rec = &rec;
        ball.collider = rec.colliders[0];
        ball.fixture = ball.collider->live_.fixture;
        ball.layer = ball.collider->live_.layer;
        ball.velocity = b->GetLinearVelocity();
        sweptBalls_.push_back(ball);
    }
}

void PhysicsModule::Deliver() {
    if (events_.empty()) return;
    std::vector<ContactEvent> events;
    events.swap(events_);
    for (const ContactEvent& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!Present(a) || !Present(b)) continue;
        DeliverTo(a, b, e, true);
        if (!Present(a) || !Present(b)) continue;
        DeliverTo(b, a, e, false);
    }
}

void PhysicsModule::DeliverTo(Collider* self, Collider* other, const ContactEvent& e,
                              bool selfIsA) {
    Ref<Collider> selfRef(self), otherRef(other);
    Collision collision;
    collision.gameObject = other->gameObject();
    collision.collider = other;
    collision.point.x = e.point.x;
    collision.point.y = e.point.y;
    // The normal of the other side's surface: it points from the other toward this side.
    Vector2 n = selfIsA ? -e.normal : e.normal;
    collision.normal.x = n.x;
    collision.normal.y = n.y;

    std::vector<GameObject*> receivers{self->gameObject()};
    if (Rigidbody2D* rb = self->attachedRigidbody())
        if (rb->gameObject() != self->gameObject()) receivers.push_back(rb->gameObject());
    std::vector<Ref<GameObject>> receiverRefs(receivers.begin(), receivers.end());

    for (auto& rref : receiverRefs) {
        GameObject* go = rref.get();
        if (!go) continue;
        std::vector<Ref<Component>> comps;
        for (const auto& c : go->components()) comps.push_back(Ref<Component>(c.get()));
        for (auto& cref : comps) {
            if (!Present(selfRef.get()) || !Present(otherRef.get())) return;
            Component* comp = cref.get();
            if (!comp || !comp->isActiveAndEnabled()) continue;
            comp->EnsureStarted();
            if (!Present(selfRef.get()) || !Present(otherRef.get())) return;
            if (!cref.get() || !comp->isActiveAndEnabled()) continue;
            if (e.trigger)
                comp->OnTriggerEnter(other);
            else
                comp->OnCollisionEnter(collision);
        }
    }
}

// --- queries ---------------------------------------------------------------------------

RaycastHit2D PhysicsModule::Raycast(Vector2 origin, Vector2 direction, float distance,
                                    int layerMask) {
    RaycastHit2D hit;
    Vector2 dir = direction.Normalized();
    if (dir == Vector2::zero() || !(distance > 0.0f)) return hit;
    SyncTransforms();
    float length = std::min(distance, kMaxRayLength);
    b2Vec2 p1 = ToB2(origin);
    b2Vec2 p2 = ToB2(origin + dir * length);
    if (!p1.IsValid() || !p2.IsValid() || (p2 - p1).LengthSquared() <= 0.0f) return hit;

    struct Cast : b2RayCastCallback {
        uint32_t mask = 0;
        b2Fixture* fixture = nullptr;
        b2Vec2 point, normal;
        float fraction = 1.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            Collider* c = ColliderOf(f);
            if (f->IsSensor() || !c || !((mask >> SafeLayer(c->gameObject()->layer)) & 1u))
                return -1.0f;  // not this one; go on
            fixture = f;
            point = p;
            normal = n;
            fraction = fr;
            return fr;  // only closer hits from here on
        }
    } cast;
    cast.mask = static_cast<uint32_t>(layerMask);
    world_->RayCast(&cast, p1, p2);
    if (!cast.fixture) return hit;
    Collider* c = ColliderOf(cast.fixture);
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.transform = &c->gameObject()->transform();
    hit.point = FromB2(cast.point);
    hit.normal = FromB2(cast.normal);
    hit.fraction = cast.fraction;
    hit.distance = cast.fraction * length;
    return hit;
}

RaycastHit2D PhysicsModule::CircleCast(Vector2 origin, float radius, Vector2 direction,
                                       float distance, int layerMask, float speed, float after) {
    RaycastHit2D hit;
    const Vector2 dir = direction.Normalized();
    if (dir == Vector2::zero() || !(distance > 0.0f) || !(radius >= 0.0f)) return hit;
    SyncTransforms();
    const float length = std::min(distance, kMaxRayLength);
    // Swept in time: at `speed`, or at 1 unit a second through a world standing still.
    const bool moving = speed > 0.0f;
    const float s = moving ? speed : 1.0f;
    const b2Vec2 p = ToB2(origin), w = ToB2(dir * s);
    if (!p.IsValid() || !w.IsValid()) return hit;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    float best = length / s;
    bool found = false;
    SweepShape shape, first;
    SweepHit sweep, firstSweep;
    for (auto& up : bodies_) {
        const b2Body* b = up->body;
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        // How it moved in the last step (a transform-driven body's own velocity is zero
        // between steps): what it will go on doing while the circle flies.
        const b2Vec2 u =
            moving && b->GetType() == b2_kinematicBody ? ToB2(up->stepVelocity) : b2Vec2_zero;
        for (Collider* c : up->colliders) {
            const b2Fixture* f = c->live_.fixture;
            if (!f || f->IsSensor() || !((mask >> SafeLayer(c->gameObject()->layer)) & 1u))
                continue;
            if (!shape.Set(f, b->GetTransform())) continue;
            // In the frame of the shape as it stands now: it will have moved by u * after
            // when the circle leaves.
            if (!BallIntegrator::Sweep(shape, p - after * u, w - u, radius, best, sweep)) continue;
            best = sweep.time;
            first = shape;
            firstSweep = sweep;
            found = true;
        }
    }
    if (!found) return hit;
    const b2Vec2 centre = p + best * w;
    hit.collider = first.collider;
    hit.rigidbody = first.collider->attachedRigidbody();
    hit.transform = &first.collider->gameObject()->transform();
    hit.centroid = FromB2(centre);
    hit.normal = FromB2(firstSweep.normal);
    hit.point = FromB2(centre - radius * firstSweep.normal);
    hit.distance = best * s;
    hit.fraction = hit.distance / length;
    hit.time = moving ? best : 0.0f;
    return hit;
}

Collider* PhysicsModule::OverlapPoint(Vector2 point, int layerMask) {
    SyncTransforms();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        uint32_t mask = 0;
        Collider* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = ColliderOf(f);
            if (f->IsSensor() || !c || !((mask >> SafeLayer(c->gameObject()->layer)) & 1u))
                return true;
            if (!f->TestPoint(p)) return true;
            found = c;
            return false;
        }
    } q;
    q.p = ToB2(point);
    q.mask = static_cast<uint32_t>(layerMask);
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&q, box);
    return q.found;
}

}  // namespace engine
