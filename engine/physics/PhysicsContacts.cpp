// Contacts and triggers: the contacts Box2D begins, the balls' trigger touches and the
// overlaps of non-dynamic triggers that Box2D never reports, and their delivery to the
// components after the step.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

void PhysicsModule::FindBallTriggerTouches() {
    // Box2D tests a body against a trigger where both stand when its step begins; the balls are
    // tested the same way, and a pair reports when it begins to touch.
    ballTouches_.clear();
    ballTriggersNow_.clear();
    if (integrator_->empty()) {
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
    for (size_t i = 0; i < integrator_->size(); ++i) {
        const SweptBallHot& hot = integrator_->hot()[i];
        const SweptBallCold& ball = integrator_->cold()[i];
        b2AABB box;
        box.lowerBound = hot.position - b2Vec2(hot.radius, hot.radius);
        box.upperBound = hot.position + b2Vec2(hot.radius, hot.radius);
        circle.m_radius = hot.radius;
        const b2Transform at(hot.position, b2Rot(ball.angle));
        for (b2Fixture* f : found_) {
            Collider* trigger = ColliderOf(f);
            if (!LayersCollide(hot.layer, trigger->live_.layer)) continue;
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
        // A component already started whose class has no such callback would do nothing
        // here, whatever the callbacks before it do: it is left out. Deliveries never nest,
        // so one buffer serves them all.
        receivers_.clear();
        for (const auto& c : go->components()) {
            Component* comp = c.get();
            if (comp->started()) {
                const OverriddenCallbacks has = comp->Overrides();
                if (!(e.trigger ? has.triggerEnter : has.collisionEnter)) continue;
            }
            receivers_.push_back(Ref<Component>(comp));
        }
        if (receivers_.empty()) continue;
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

}  // namespace engine
