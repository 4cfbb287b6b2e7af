// The physics of a runtime: building bodies from components, swept balls out of Box2D, the
// fixed step with its transform sync, the explicit trigger tests, and contact delivery.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/CircleCollider2D.h"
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
float InvMassOf(const Rigidbody2D& rb) {
    return 1.0f / std::max(rb.mass(), 1e-4f);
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
        return module_.LayersCollide(ca->live_.layer, cb->live_.layer);
    }

private:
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

// --- what the components report ----------------------------------------------------------

void PhysicsModule::ColliderEnabled(Collider* c) {
    c->live_.module = this;
    if (c->live_.body || c->live_.queued) return;
    c->live_.queued = true;
    pendingColliders_.push_back(Ref<Collider>(c));
}

void PhysicsModule::ColliderDisabled(Collider* c) {
    c->live_.queued = false;
    DetachCollider(c, true);
}

void PhysicsModule::ColliderChanged(Collider* c) {
    if (!c->live_.body) return;  // not made yet: it will read the new settings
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
        SetVelocityOf(*rec, Vector2{});
        SetAngularVelocityOf(*rec, 0.0f);
        rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
    }
    if (rec->body)
        rec->body->SetEnabled(false);
    else if (rec->ball >= 0)
        Park(rec);
}

void PhysicsModule::RigidbodyChanged(Rigidbody2D* rb) {
    PhysicsBody* rec = rb->live_.body;
    if (!rec) return;
    MarkDirty(rec);
    if (b2Body* b = rec->body) {
        if (b->GetType() != ToB2(rb->type_)) b->SetType(ToB2(rb->type_));
        b->SetGravityScale(rb->gravityScale_);
        b->SetFixedRotation(rb->fixedRotation_);
        b->SetBullet(rb->bullet_);
        b->SetLinearDamping(rb->linearDrag_);
        b->SetAngularDamping(rb->angularDrag_);
        ApplyMass(rec);
    } else {
        BallOf(*rec).invMass = InvMassOf(*rb);
    }
    UpdateEnabled(rec);
}

void PhysicsModule::RigidbodyMoved(Rigidbody2D* rb) {
    // A ball driven by MovePosition or MoveRotation is Box2D's for that step.
    if (PhysicsBody* rec = rb->live_.body; rec && rec->swept) MarkDirty(rec);
}

void PhysicsModule::ForgetRigidbody(Rigidbody2D* rb) {
    rb->live_.queued = false;
    rb->live_.module = nullptr;
    PhysicsBody* rec = rb->live_.body;
    if (!rec) return;
    rb->live_.body = nullptr;
    // Colliders still in use move to whatever holds them now (a body above, or their own
    // static body). The record keeps its rigidbody until it is destroyed here: without one,
    // detaching its last collider would destroy it first.
    std::vector<Collider*> orphans = rec->colliders;
    for (Collider* c : orphans) DetachCollider(c, false);
    DestroyRecord(rec);
    for (Collider* c : orphans)
        if (c->isActiveAndEnabled()) ColliderEnabled(c);
}

// --- a body's motion, in Box2D or in the integrator ---------------------------------------

SweptBall& PhysicsModule::BallOf(PhysicsBody& rec) {
    return rec.ball >= 0 ? integrator_->balls()[static_cast<size_t>(rec.ball)] : rec.parked;
}

const SweptBall& PhysicsModule::BallOf(const PhysicsBody& rec) const {
    return rec.ball >= 0 ? integrator_->balls()[static_cast<size_t>(rec.ball)] : rec.parked;
}

Vector2 PhysicsModule::VelocityOf(const PhysicsBody& rec) const {
    return FromB2(rec.body ? rec.body->GetLinearVelocity() : BallOf(rec).velocity);
}

void PhysicsModule::SetVelocityOf(PhysicsBody& rec, Vector2 v) {
    if (rec.body)
        rec.body->SetLinearVelocity(ToB2(v));
    else
        BallOf(rec).velocity = ToB2(v);
}

float PhysicsModule::AngularVelocityOf(const PhysicsBody& rec) const {
    return rec.body ? rec.body->GetAngularVelocity() : BallOf(rec).angularVelocity;
}

void PhysicsModule::SetAngularVelocityOf(PhysicsBody& rec, float w) {
    if (rec.body)
        rec.body->SetAngularVelocity(w);
    else
        BallOf(rec).angularVelocity = w;
}

void PhysicsModule::AddForceTo(PhysicsBody& rec, Vector2 force, ForceMode2D mode) {
    if (b2Body* b = rec.body) {
        if (mode == ForceMode2D::Impulse)
            b->ApplyLinearImpulseToCenter(ToB2(force), true);
        else
            b->ApplyForceToCenter(ToB2(force), true);
        return;
    }
    SweptBall& ball = BallOf(rec);
    if (mode == ForceMode2D::Impulse)
        ball.velocity += ball.invMass * ToB2(force);
    else
        ball.force += ToB2(force);
}

Vector2 PhysicsModule::PositionOf(const PhysicsBody& rec) const {
    return FromB2(rec.body ? rec.body->GetPosition() : BallOf(rec).position);
}

float PhysicsModule::AngleOf(const PhysicsBody& rec) const {
    return rec.body ? rec.body->GetAngle() : BallOf(rec).angle;
}

bool PhysicsModule::IsAwake(const PhysicsBody& rec) const {
    // A ball in play never sleeps.
    if (!rec.body) return rec.ball >= 0;
    return rec.body->IsEnabled() && rec.body->IsAwake();
}

bool PhysicsModule::OverlapPoint(const Collider* c, Vector2 point) const {
    if (c->live_.fixture) return c->live_.fixture->TestPoint(ToB2(point));
    const PhysicsBody* rec = c->live_.body;
    if (!rec || !rec->swept) return false;
    const SweptBall& ball = BallOf(*rec);
    const b2Vec2 d = ToB2(point) - ball.position;
    return b2Dot(d, d) <= ball.radius * ball.radius;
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
    AddWorldBody(bodies_.back().get());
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
    if (rec->dirty) dirty_.erase(std::find(dirty_.begin(), dirty_.end(), rec));
    if (rec->body) {
        RemoveWorldBody(rec);
        world_->DestroyBody(rec->body);
    } else if (rec->ball >= 0) {
        integrator_->Erase(rec->ball);
    }
    // The last record takes the free place, in the order of bodies too.
    size_t i = rec->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        PhysicsBody* moved = bodies_[i].get();
        moved->index = i;
        if (moved->body) {
            RemoveWorldBody(moved);  // it was the last
            AddWorldBody(moved);
        } else if (moved->ball >= 0) {
            integrator_->Reorder(moved->ball, i);
        } else {
            moved->parked.order = i;
        }
    }
    bodies_.pop_back();
}

void PhysicsModule::AddWorldBody(PhysicsBody* rec) {
    auto at = std::lower_bound(worldBodies_.begin(), worldBodies_.end(), rec->index,
                               [](const PhysicsBody* b, size_t index) { return b->index < index; });
    worldBodies_.insert(at, rec);
}

void PhysicsModule::RemoveWorldBody(PhysicsBody* rec) {
    // By place: a moved record is looked for at the end, where it was.
    auto it = std::find(worldBodies_.rbegin(), worldBodies_.rend(), rec);
    if (it != worldBodies_.rend()) worldBodies_.erase(std::next(it).base());
}

b2BodyDef PhysicsModule::BodyDef(const Rigidbody2D& rb, b2Vec2 position, float angle,
                                 b2Vec2 velocity, float angularVelocity) {
    b2BodyDef def;
    def.type = ToB2(rb.type_);
    def.position = position;
    def.angle = angle;
    def.linearVelocity = velocity;
    def.angularVelocity = angularVelocity;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.fixedRotation_;
    def.bullet = rb.bullet_;
    def.linearDamping = rb.linearDrag_;
    def.angularDamping = rb.angularDrag_;
    def.enabled = false;  // UpdateEnabled decides
    return def;
}

PhysicsBody* PhysicsModule::EnsureBody(Rigidbody2D* rb) {
    if (rb->live_.body) return rb->live_.body;
    rb->live_.module = this;
    rb->live_.queued = false;
    GameObject* go = rb->gameObject();
    const Transform& t = go->transform();
    const b2BodyDef def = BodyDef(*rb, ToB2(t.position()), t.rotation() * kDeg2Rad,
                                  ToB2(rb->live_.velocity), rb->live_.angularVelocity);
    PhysicsBody* rec = NewRecord(go, rb, world_->CreateBody(&def));
    rb->live_.body = rec;
    ApplyMass(rec);
    UpdateEnabled(rec);
    MarkDirty(rec);
    // Colliders below that were made before this body (on their own static body or on a body
    // further up) now belong to it.
    for (Collider* c : go->GetComponentsInChildren<Collider>(false)) {
        if (!c->live_.body || c->live_.body == rec) continue;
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
    // Bodies first, so that colliders find them. Each batch is built from a buffer of its own,
    // which keeps its room: a pooled ball lent again allocates nothing here.
    while (!pendingBodies_.empty()) {
        buildingBodies_.swap(pendingBodies_);
        for (auto& r : buildingBodies_) {
            Rigidbody2D* rb = r.get();
            if (!rb || !rb->live_.queued) continue;
            rb->live_.queued = false;
            if (rb->isActiveAndEnabled()) EnsureBody(rb);
        }
        buildingBodies_.clear();
    }
    while (!pendingColliders_.empty()) {
        buildingColliders_.swap(pendingColliders_);
        for (auto& r : buildingColliders_) {
            Collider* c = r.get();
            if (!c || !c->live_.queued) continue;
            c->live_.queued = false;
            if (c->isActiveAndEnabled() && !c->live_.body) BuildCollider(c);
        }
        buildingColliders_.clear();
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
    if (rb) MarkDirty(rec);

    if (rec->swept) {
        // A ball's circle comes back (a pooled ball lent again): it needs no fixture.
        const auto* circle = dynamic_cast<const CircleCollider2D*>(c);
        const float r = circle && go == rec->owner.get() && rec->colliders.empty()
                            ? circle->CentredRadius(c->live_.bakedScale)
                            : 0.0f;
        if (r > 0.0f) {
            c->live_.body = rec;
            c->live_.module = this;
            rec->colliders.push_back(c);
            rec->parked.radius = r;
            rec->parked.layer = c->live_.layer;
            rec->parked.collider = c;
            return;
        }
        // Anything else makes it a Box2D body again.
        ToBox2D(rec);
    }
    if (!MakeFixture(c, rec)) {
        if (!rec->rigidbody && rec->colliders.empty()) DestroyRecord(rec);
        return;
    }
    c->live_.body = rec;
    c->live_.module = this;
    rec->colliders.push_back(c);
    ApplyMass(rec);
}

b2Fixture* PhysicsModule::MakeFixture(Collider* c, PhysicsBody* rec) {
    b2Transform toBody(ToB2(c->live_.relPosition), b2Rot(c->live_.relRotation * kDeg2Rad));
    std::unique_ptr<b2Shape> shape = c->MakeShape(c->live_.bakedScale, toBody);
    if (!shape) return nullptr;
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.isSensor = c->isTrigger_;
    fd.density = c->density_;
    fd.friction = c->material_.friction;
    fd.restitution = c->material_.bounciness;
    fd.restitutionThreshold = c->restitutionThreshold_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->live_.fixture = rec->body->CreateFixture(&fd);
    return c->live_.fixture;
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
        return;
    }
    MarkDirty(rec);
    if (rec->body)
        ApplyMass(rec);
    else if (rec->ball >= 0)
        Park(rec);  // a ball without its circle is out of play until it is decided again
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

bool PhysicsModule::WantsEnabled(const PhysicsBody* rec) const {
    GameObject* go = rec->owner.get();
    Rigidbody2D* rb = rec->rigidbody;
    return go && go->activeInHierarchy() && (!rb || (rb->enabled() && rb->simulated_));
}

void PhysicsModule::UpdateEnabled(PhysicsBody* rec) {
    const bool want = WantsEnabled(rec);
    if (rec->body) {
        // Decided again on its way back: it may have become a ball while it was out.
        if (want && !rec->body->IsEnabled()) MarkDirty(rec);
        if (rec->body->IsEnabled() != want) rec->body->SetEnabled(want);
    } else if (!want && rec->ball >= 0) {
        Park(rec);
    } else if (want && rec->ball < 0) {
        MarkDirty(rec);  // back into play once its circle is there
    }
}

void PhysicsModule::ForgetOverlapsOf(const Collider* c) {
    const uint64_t id = c->InstanceId();
    auto involves = [id](const PairKey& k) { return k.first == id || k.second == id; };
    overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(), involves), overlaps_.end());
    ballTriggers_.erase(std::remove_if(ballTriggers_.begin(), ballTriggers_.end(), involves),
                        ballTriggers_.end());
}

// --- balls and bodies ------------------------------------------------------------------------

void PhysicsModule::MarkDirty(PhysicsBody* rec) {
    if (rec->dirty || !rec->rigidbody) return;
    rec->dirty = true;
    dirty_.push_back(rec);
}

void PhysicsModule::MarkAllDirty() {
    for (auto& rec : bodies_) MarkDirty(rec.get());
}

bool PhysicsModule::IsSweptBall(const PhysicsBody& rec) const {
    const Rigidbody2D* rb = rec.rigidbody;
    if (!useBallIntegrator || !rb || rec.driven) return false;
    if (rb->live_.hasMovePosition || rb->live_.hasMoveRotation) return false;
    if (rb->type_ != RigidbodyType2D::Dynamic || !rb->bullet_ || !rb->fixedRotation_ ||
        rb->gravityScale_ != 0.0f || rb->linearDrag_ != 0.0f)
        return false;
    if (rec.colliders.size() != 1) return false;
    const Collider* c = rec.colliders[0];
    const auto* circle = dynamic_cast<const CircleCollider2D*>(c);
    if (!circle || c->gameObject() != rec.owner.get() || c->isTrigger_ ||
        circle->CentredRadius(c->live_.bakedScale) <= 0.0f)
        return false;
    // Exactly what Box2D bounces without loss at any speed.
    if (c->material_.bounciness != 1.0f || c->material_.friction != 0.0f ||
        c->restitutionThreshold_ > 0.0f)
        return false;
    return !LayersCollide(c->live_.layer, c->live_.layer);
}

void PhysicsModule::Classify() {
    if (useBallIntegrator != integratorWasOn_) {
        integratorWasOn_ = useBallIntegrator;
        MarkAllDirty();
    }
    // By index: a conversion marks nothing, but a record may leave the list meanwhile.
    for (size_t k = 0; k < dirty_.size(); ++k) {
        PhysicsBody* rec = dirty_[k];
        rec->dirty = false;
        // An inactive body is decided when it comes back (UpdateEnabled marks it again).
        if (!WantsEnabled(rec)) continue;
        const bool swept = IsSweptBall(*rec);
        if (swept && !rec->swept)
            ToSwept(rec);
        else if (!swept && rec->swept)
            ToBox2D(rec);
        else if (swept && rec->ball < 0)
            Unpark(rec);
    }
    dirty_.clear();
}

void PhysicsModule::ToSwept(PhysicsBody* rec) {
    b2Body* b = rec->body;
    Collider* c = rec->colliders[0];
    SweptBall& ball = rec->parked;
    ball = SweptBall{};
    ball.position = b->GetPosition();
    ball.velocity = b->GetLinearVelocity();
    ball.angle = b->GetAngle();
    ball.angularVelocity = b->GetAngularVelocity();
    ball.radius = c->live_.fixture->GetShape()->m_radius;
    ball.invMass = InvMassOf(*rec->rigidbody);
    ball.layer = c->live_.layer;
    ball.lastPosition = rec->lastPosition;
    ball.lastRotation = rec->lastRotation;
    ball.order = rec->index;
    ball.rec = rec;
    ball.collider = c;
    ball.owner = rec->owner.get();
    // Out of Box2D: no fixture, no body.
    b->DestroyFixture(c->live_.fixture);
    c->live_.fixture = nullptr;
    RemoveWorldBody(rec);
    world_->DestroyBody(b);
    rec->body = nullptr;
    rec->swept = true;
    ball.turned = true;  // its angle is written to the transform after its first step
    Unpark(rec);
}

void PhysicsModule::ToBox2D(PhysicsBody* rec) {
    if (rec->ball >= 0) Park(rec);
    const SweptBall& ball = rec->parked;
    const b2BodyDef def =
        BodyDef(*rec->rigidbody, ball.position, ball.angle, ball.velocity, ball.angularVelocity);
    rec->body = world_->CreateBody(&def);
    rec->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rec);
    rec->swept = false;
    rec->lastPosition = ball.lastPosition;
    rec->lastRotation = ball.lastRotation;
    AddWorldBody(rec);
    // Its circle gets its fixture back.
    const std::vector<Collider*> colliders = rec->colliders;
    for (Collider* c : colliders)
        if (!MakeFixture(c, rec)) DetachCollider(c, false);
    ApplyMass(rec);
    if (ball.force.x != 0.0f || ball.force.y != 0.0f)
        rec->body->ApplyForceToCenter(ball.force, true);
    UpdateEnabled(rec);
}

void PhysicsModule::Unpark(PhysicsBody* rec) {
    SweptBall& ball = rec->parked;
    ball.order = rec->index;
    ball.touchingId = 0;  // a ball comes back into play touching nothing
    rec->ball = integrator_->Insert(ball);
}

void PhysicsModule::Park(PhysicsBody* rec) {
    rec->parked = integrator_->Erase(rec->ball);
    rec->ball = -1;
}

// --- the step --------------------------------------------------------------------------

namespace {

/// The world matrix and rotation of one parent at a time, for the balls under it: a ball
/// container's pose is worked out once for all its balls, with the same arithmetic as each
/// Transform call would do.
class ParentPose {
public:
    /// The world pose of `t`'s local point `local` (Transform::position()).
    Vector2 Position(const Transform& t) {
        const Transform* p = t.parent();
        if (!p) return t.localPosition();
        Load(p);
        return toWorld_.Apply(t.localPosition());
    }
    /// Transform::rotation().
    float Rotation(const Transform& t) {
        const Transform* p = t.parent();
        if (!p) return t.localRotation();
        Load(p);
        return rotation_ + t.localRotation();
    }
    /// Transform::SetPosition(world).
    void SetPosition(Transform& t, Vector2 world) {
        const Transform* p = t.parent();
        if (!p) {
            t.SetLocalPosition(world);
            return;
        }
        Load(p);
        t.SetLocalPosition(toLocal_.Apply(world));
    }
    /// A transform with children moved: the poses below it are no longer known.
    void Forget() { parent_ = nullptr; }

private:
    void Load(const Transform* p) {
        if (p == parent_) return;
        parent_ = p;
        toWorld_ = p->localToWorld();
        toLocal_ = p->worldToLocal();
        rotation_ = p->rotation();
    }
    const Transform* parent_ = nullptr;
    Affine2 toWorld_, toLocal_;
    float rotation_ = 0.0f;
};

}  // namespace

void PhysicsModule::Prepare() {
    BuildPending();
    Classify();
}

void PhysicsModule::SyncTransforms() {
    Prepare();
    SyncPoses(0.0f);
    SyncBalls();
    Classify();
}

void PhysicsModule::SyncPoses(float dt) {
    // By index: rebuilding a child's fixture never adds or removes bodies, but stay safe.
    for (size_t i = 0; i < worldBodies_.size(); ++i) {
        PhysicsBody& rec = *worldBodies_[i];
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

void PhysicsModule::SyncBalls() {
    // A ball's transform moved since it was last written (a launch from the muzzle, a write by
    // the game) puts the ball there; a changed layer may end its life as a swept ball.
    ParentPose parents;
    for (SweptBall& ball : integrator_->balls()) {
        GameObject* go = ball.owner;
        const int layer = SafeLayer(go->layer);
        if (layer != ball.layer) {
            ball.layer = layer;
            ball.collider->live_.layer = layer;
            if (LayersCollide(layer, layer)) MarkDirty(ball.rec);
        }
        const Transform& t = go->transform();
        const Vector2 pos = parents.Position(t);
        const float deg = parents.Rotation(t);
        if (pos == ball.lastPosition && deg == ball.lastRotation) continue;
        ball.position = ToB2(pos);
        ball.angle = deg * kDeg2Rad;
        ball.turned = true;
        ball.lastPosition = pos;
        ball.lastRotation = deg;
        ball.rec->teleportNext = false;
    }
}

void PhysicsModule::CheckChildColliders(PhysicsBody& rec) {
    GameObject* owner = rec.owner.get();
    rebuild_.clear();
    for (Collider* c : rec.colliders) {
        if (c->live_.body != &rec) continue;
        GameObject* go = c->gameObject();
        if (SafeLayer(go->layer) != c->live_.layer) {
            c->live_.layer = SafeLayer(go->layer);
            c->live_.fixture->Refilter();
            MarkDirty(&rec);  // a ball's layer may now meet itself, or no longer
        }
        if (go == owner) continue;
        Vector2 rel;
        float relDeg;
        RelativePose(owner, go, rel, relDeg);
        if ((rel - c->live_.relPosition).SqrMagnitude() < 1e-8f &&
            std::fabs(relDeg - c->live_.relRotation) < 1e-3f)
            continue;
        rebuild_.push_back(c);
    }
    // The children that moved within their body: remade where they are now (a rebuilt fixture
    // is appended to rec.colliders, so this is done after the walk over them).
    for (Collider* c : rebuild_) {
        DetachCollider(c, false);
        BuildCollider(c);
    }
}

void PhysicsModule::NoteStepVelocities() {
    // How a kinematic body moves during this step (a transform move is a velocity now).
    for (PhysicsBody* rec : worldBodies_) {
        b2Body* b = rec->body;
        rec->stepVelocity =
            b->GetType() == b2_kinematicBody ? FromB2(b->GetLinearVelocity()) : Vector2{};
    }
}

void PhysicsModule::WriteBack() {
    for (PhysicsBody* recp : worldBodies_) {
        PhysicsBody& rec = *recp;
        b2Body* b = rec.body;
        GameObject* go = rec.owner.get();
        if (!go || !b->IsEnabled()) continue;
        Rigidbody2D* rb = rec.rigidbody;
        // A ball moved by MovePosition or MoveRotation in this step may be swept again.
        if (rb && rb->type_ == RigidbodyType2D::Dynamic &&
            (rec.driven || rb->live_.hasMovePosition || rb->live_.hasMoveRotation))
            MarkDirty(&rec);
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
    for (PhysicsBody* rec : worldBodies_) {
        GameObject* go = rec->owner.get();
        if (!go || !rec->body->IsEnabled() || rec->body->GetType() == b2_staticBody) continue;
        rec->lastPosition = go->transform().position();
        rec->lastRotation = go->transform().rotation();
    }
}

void PhysicsModule::WriteBackBalls() {
    ParentPose parents;
    for (SweptBall& ball : integrator_->balls()) {
        Transform& t = ball.owner->transform();
        parents.SetPosition(t, FromB2(ball.position));
        if (ball.turned) {
            ball.turned = false;
            t.SetRotation(ball.angle * kRad2Deg);
        }
        // What the transform now says, as the next step's sync will read it.
        ball.lastPosition = parents.Position(t);
        ball.lastRotation = parents.Rotation(t);
        if (t.childCount() > 0) parents.Forget();
    }
}

void PhysicsModule::FindBallTriggerTouches() {
    // Box2D tests a body against a trigger where both stand when its step begins; the balls are
    // tested the same way, and a pair reports when it begins to touch.
    ballTouches_.clear();
    ballTriggersNow_.clear();
    if (integrator_->balls().empty()) {
        ballTriggers_.clear();
        return;
    }
    found_.clear();
    for (PhysicsBody* rec : worldBodies_) {
        if (!rec->body->IsEnabled()) continue;
        for (Collider* c : rec->colliders)
            if (c->isTrigger_ && c->live_.fixture) found_.push_back(c->live_.fixture);
    }
    if (found_.empty()) {
        ballTriggers_.clear();
        return;
    }
    b2CircleShape circle;
    for (const SweptBall& ball : integrator_->balls()) {
        b2AABB box;
        box.lowerBound = ball.position - b2Vec2(ball.radius, ball.radius);
        box.upperBound = ball.position + b2Vec2(ball.radius, ball.radius);
        circle.m_radius = ball.radius;
        const b2Transform at(ball.position, b2Rot(ball.angle));
        for (b2Fixture* f : found_) {
            Collider* trigger = ColliderOf(f);
            if (!LayersCollide(ball.layer, trigger->live_.layer)) continue;
            if (!b2TestOverlap(box, f->GetAABB(0))) continue;
            if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
                continue;
            const PairKey key{ball.collider->InstanceId(), trigger->InstanceId()};
            ballTriggersNow_.push_back(key);
            if (SortedHas(ballTriggers_, key)) continue;
            ContactEvent e;
            e.a = Ref<Collider>(ball.collider);
            e.b = Ref<Collider>(trigger);
            e.trigger = true;
            ballTouches_.push_back(e);
        }
    }
    std::sort(ballTriggersNow_.begin(), ballTriggersNow_.end());
    ballTriggers_.swap(ballTriggersNow_);
}

void PhysicsModule::FindTriggerOverlaps() {
    // Box2D makes no contact between two non-dynamic bodies, so a kinematic block reaching a
    // static sensor would pass silently. Every non-dynamic trigger is tested here against the
    // non-dynamic colliders around it; pairs with a dynamic body are Box2D's own.
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*>* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            found->push_back(f);
            return true;
        }
    } query;
    query.found = &found_;
    overlapsNow_.clear();
    for (PhysicsBody* rec : worldBodies_) {
        b2Body* b = rec->body;
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        for (Collider* trig : rec->colliders) {
            if (!trig->isTrigger_ || !trig->live_.fixture) continue;
            b2Fixture* tf = trig->live_.fixture;
            found_.clear();
            world_->QueryAABB(&query, tf->GetAABB(0));
            for (b2Fixture* f : found_) {
                b2Body* ob = f->GetBody();
                if (ob == b || ob->GetType() == b2_dynamicBody) continue;
                Collider* other = ColliderOf(f);
                PhysicsBody* orec = RecordOf(ob);
                if (!other || !orec) continue;
                bool moving = b->GetType() == b2_kinematicBody || rec->movedStatic ||
                              ob->GetType() == b2_kinematicBody || orec->movedStatic;
                if (!moving || !LayersCollide(trig->live_.layer, other->live_.layer)) continue;
                if (!b2TestOverlap(tf->GetShape(), 0, f->GetShape(), 0, b->GetTransform(),
                                   ob->GetTransform()))
                    continue;
                uint64_t ia = trig->InstanceId(), ib = other->InstanceId();
                PairKey key = ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
                if (!SortedInsert(overlapsNow_, key) || SortedHas(overlaps_, key)) continue;
                ContactEvent e;
                e.a = Ref<Collider>(trig);
                e.b = Ref<Collider>(other);
                e.trigger = true;
                events_.push_back(e);
            }
        }
    }
    overlaps_.swap(overlapsNow_);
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
    Prepare();
    SyncPoses(dt);
    SyncBalls();
    Classify();
    NoteStepVelocities();
    FindBallTriggerTouches();
    // The balls' paths are swept first, against the blocks where they will stand at the end of
    // the step; the world then steps without them. Their trigger touches, found where they
    // stood before, come after their hits, as Box2D reported them during its step.
    integrator_->Step(*this, dt);
    events_.insert(events_.end(), ballTouches_.begin(), ballTouches_.end());
    world_->Step(dt, velocityIterations, positionIterations);
    WriteBack();
    WriteBackBalls();
    FindTriggerOverlaps();
    Deliver();
}

const BallIntegrator& PhysicsModule::ballIntegrator() const {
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

void PhysicsModule::Deliver() {
    if (events_.empty()) return;
    // The events of this step are delivered from a buffer of their own; contacts made by the
    // callbacks meanwhile wait for the next step.
    delivering_.swap(events_);
    for (const ContactEvent& e : delivering_) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!Present(a) || !Present(b)) continue;
        DeliverTo(a, b, e, true);
        if (!Present(a) || !Present(b)) continue;
        DeliverTo(b, a, e, false);
    }
    delivering_.clear();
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

    Ref<GameObject> receivers[2] = {self->gameObject(), nullptr};
    if (Rigidbody2D* rb = self->attachedRigidbody())
        if (rb->gameObject() != self->gameObject()) receivers[1] = rb->gameObject();

    for (const Ref<GameObject>& rref : receivers) {
        GameObject* go = rref.get();
        if (!go) continue;
        // The components as they are now; one destroyed by an earlier callback is skipped.
        // Deliveries never nest, so one buffer serves them all.
        receivers_.clear();
        for (const auto& c : go->components()) receivers_.push_back(Ref<Component>(c.get()));
        for (size_t i = 0; i < receivers_.size(); ++i) {
            if (!Present(selfRef.get()) || !Present(otherRef.get())) return;
            Component* comp = receivers_[i].get();
            if (!comp || !comp->isActiveAndEnabled()) continue;
            comp->EnsureStarted();
            if (!Present(selfRef.get()) || !Present(otherRef.get())) return;
            if (!receivers_[i].get() || !comp->isActiveAndEnabled()) continue;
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
    Collider* c = cast.fixture ? ColliderOf(cast.fixture) : nullptr;
    // The balls on the ray, as Box2D's circle meets a ray (one that starts inside is not hit).
    const b2Vec2 r = p2 - p1;
    const float rr = b2Dot(r, r);
    for (const SweptBall& ball : integrator_->balls()) {
        if (!((cast.mask >> ball.layer) & 1u)) continue;
        const b2Vec2 s = p1 - ball.position;
        const float b = b2Dot(s, s) - ball.radius * ball.radius;
        const float cr = b2Dot(s, r);
        const float sigma = cr * cr - rr * b;
        if (sigma < 0.0f || rr < b2_epsilon) continue;
        float a = -(cr + b2Sqrt(sigma));
        if (!(0.0f <= a && a <= cast.fraction * rr) || (c && a == cast.fraction * rr)) continue;
        a /= rr;
        c = ball.collider;
        cast.fraction = a;
        cast.normal = s + a * r;
        cast.normal.Normalize();
        cast.point = (1.0f - a) * p1 + a * p2;
    }
    if (!c) return hit;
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
    // It meets no dynamic body, so the balls need no sync.
    Prepare();
    SyncPoses(0.0f);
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
    for (PhysicsBody* up : worldBodies_) {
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
    if (q.found) return q.found;
    for (const SweptBall& ball : integrator_->balls()) {
        if (!((q.mask >> ball.layer) & 1u)) continue;
        const b2Vec2 d = q.p - ball.position;
        if (b2Dot(d, d) <= ball.radius * ball.radius) return ball.collider;
    }
    return nullptr;
}

}  // namespace engine
