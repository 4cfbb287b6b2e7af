// Building: Box2D bodies and fixtures made from the Rigidbody2D and collider components as they
// report themselves, and removed again; the module's records and their order.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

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
    // A keeper given before this module knew the body.
    if (rb->live_.keeper && !rb->live_.kept)
        SetKeptSpeed(rb, rb->live_.keeper, rb->live_.keeperOwner);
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
        BallOf(*rec).cold.invMass = InvMassOf(*rb);
        BallChanged(*rec);
    }
    UpdateEnabled(rec);
}

void PhysicsModule::RigidbodyMoved(Rigidbody2D* rb) {
    // A ball driven by MovePosition or MoveRotation is Box2D's for that step.
    if (PhysicsBody* rec = rb->live_.body; rec && rec->swept) MarkDirty(rec);
}

void PhysicsModule::ForgetRigidbody(Rigidbody2D* rb) {
    if (rb->live_.kept) SetKeptSpeed(rb, nullptr, nullptr);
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
    BS_PHYSICS_ASSERT(rec->index < bodies_.size() && bodies_[rec->index].get() == rec,
                      "a record is destroyed once, from its place");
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
    if (rec->dirty) {
        auto it = std::find(dirty_.begin(), dirty_.end(), rec);
        BS_PHYSICS_ASSERT(it != dirty_.end(), "a record marked to decide again is listed");
        dirty_.erase(it);
    }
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
            moved->parked.cold.order = i;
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
    BS_PHYSICS_ASSERT(it != worldBodies_.rend(), "a record with a Box2D body is a world body");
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
            rec->parked.hot.radius = r;
            rec->parked.hot.layer = c->live_.layer;
            rec->parked.cold.collider = c;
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
    BS_PHYSICS_ASSERT(rec->body, "a fixture is made only on a record with a Box2D body");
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

}  // namespace engine
