// Swept balls and Box2D bodies: which kind each body is, the moves between the two, the balls
// in and out of play, and a body's motion wherever it is kept.
#include "engine/physics/PhysicsModule.h"

#include "engine/physics/BallIntegrator.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

// --- balls and bodies ------------------------------------------------------------------------

void PhysicsModule::MarkDirty(PhysicsBody* rec) {
    // The flag keeps a record in dirty_ at most once, however many settings change before the next
    // Classify. Records without a Rigidbody2D are never queued, since IsSweptBall would refuse
    // them anyway.
    if (rec->dirty || !rec->rigidbody) return;
    rec->dirty = true;
    dirty_.push_back(rec);
}

void PhysicsModule::MarkAllDirty() {
    for (auto& rec : bodies_) MarkDirty(rec.get());
}

// Each test rules out something the integrator does not handle, and any failure leaves the body to
// Box2D. The rigidbody must be a dynamic bullet with fixed rotation, no gravity and no drag, with
// no MovePosition or MoveRotation waiting.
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
    // The circle must sit on the body's own object and be centred there, because a swept ball has
    // one position serving as both body origin and circle centre. The baked scale is used, so a
    // later scale tween does not change the body's kind.
    if (!circle || c->gameObject() != rec.owner.get() || c->isTrigger_ ||
        circle->CentredRadius(c->live_.bakedScale) <= 0.0f)
        return false;
    // Exactly what Box2D bounces without loss at any speed.
    if (c->material_.bounciness != 1.0f || c->material_.friction != 0.0f ||
        c->restitutionThreshold_ > 0.0f)
        return false;
    // Swept balls pass through each other, so a ball whose layer meets itself has to stay in
    // Box2D.
    return !LayersCollide(c->live_.layer, c->live_.layer);
}

void PhysicsModule::Classify() {
    // Flipping the switch can change the answer for any body, so all of them are decided again.
    if (useBallIntegrator != integratorWasOn_) {
        integratorWasOn_ = useBallIntegrator;
        MarkAllDirty();
    }
    // By index: a conversion marks nothing, but a record may leave the list meanwhile.
    for (size_t k = 0; k < dirty_.size(); ++k) {
        PhysicsBody* rec = dirty_[k];
        // Cleared even when the record is skipped below; otherwise MarkDirty would ignore it when
        // it becomes active again.
        rec->dirty = false;
        // An inactive body is decided when it comes back (UpdateEnabled marks it again).
        if (!WantsEnabled(rec)) continue;
        // Four outcomes: swept or not now, against swept or not before. A body already of the
        // right kind is left alone, except a swept ball out of play, which goes back into the
        // integrator.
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
    BS_PHYSICS_ASSERT(rec->body && rec->colliders.size() == 1 && rec->colliders[0]->live_.fixture,
                      "only a Box2D body with its one circle's fixture becomes a swept ball");
    b2Body* b = rec->body;
    Collider* c = rec->colliders[0];
    rec->parked = SweptBall{};
    SweptBallHot& hot = rec->parked.hot;
    SweptBallCold& ball = rec->parked.cold;
    hot.position = b->GetPosition();
    hot.velocity = b->GetLinearVelocity();
    ball.angle = b->GetAngle();
    ball.angularVelocity = b->GetAngularVelocity();
    // Read from the fixture's shape, so it has to happen before the fixture is destroyed below.
    hot.radius = c->live_.fixture->GetShape()->m_radius;
    ball.invMass = InvMassOf(*rec->rigidbody);
    hot.layer = c->live_.layer;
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
    // Unpark asserts this flag, so it is set first.
    rec->swept = true;
    ball.turned = true;  // its angle is written to the transform after its first step
    Unpark(rec);
}

void PhysicsModule::ToBox2D(PhysicsBody* rec) {
    // Brings the ball's current state back into rec->parked, which the rest of this method reads;
    // while a ball is in play that copy is stale.
    if (rec->ball >= 0) Park(rec);
    const SweptBallCold& ball = rec->parked.cold;
    const b2BodyDef def = BodyDef(*rec->rigidbody, rec->parked.hot.position, ball.angle,
                                  rec->parked.hot.velocity, ball.angularVelocity);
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
    // Comes after the fixtures because Box2D recomputes a body's mass when a fixture with density
    // is added.
    ApplyMass(rec);
    // Force gathered since the last step would be lost with the ball's record, so it is handed to
    // the new body.
    if (ball.force.x != 0.0f || ball.force.y != 0.0f)
        rec->body->ApplyForceToCenter(ball.force, true);
    UpdateEnabled(rec);
}

void PhysicsModule::Unpark(PhysicsBody* rec) {
    BS_PHYSICS_ASSERT(rec->swept && rec->ball < 0, "only a swept ball out of play comes into play");
    SweptBallCold& ball = rec->parked.cold;
    // The record's index and the keeper number may have changed while the ball was out of play, so
    // both are read afresh before Insert places it.
    ball.order = rec->index;
    ball.touchingId = 0;  // a ball comes back into play touching nothing
    rec->parked.keeper = rec->rigidbody->live_.keeperNumber;
    rec->ball = integrator_->Insert(rec->parked);
}

void PhysicsModule::Park(PhysicsBody* rec) {
    BS_PHYSICS_ASSERT(rec->ball >= 0, "only a ball in play can be taken out of play");
    rec->parked = integrator_->Erase(rec->ball);
    // A negative place sends BallOf to rec->parked instead of the integrator's arrays.
    rec->ball = -1;
}

// --- a body's motion, in Box2D or in the integrator ---------------------------------------

PhysicsModule::BallParts PhysicsModule::BallOf(PhysicsBody& rec) {
    // The parts returned refer straight into the store, so they must not be held across an Insert
    // or Erase, which shifts the arrays.
    BS_PHYSICS_ASSERT(!rec.body && rec.ball < static_cast<int>(integrator_->size()),
                      "a record with a Box2D body has no ball, and a ball in play has its place");
    if (rec.ball < 0) return {rec.parked.hot, rec.parked.cold};
    const size_t i = static_cast<size_t>(rec.ball);
    return {integrator_->hot()[i], integrator_->cold()[i]};
}

PhysicsModule::ConstBallParts PhysicsModule::BallOf(const PhysicsBody& rec) const {
    BS_PHYSICS_ASSERT(!rec.body && rec.ball < static_cast<int>(integrator_->size()),
                      "a record with a Box2D body has no ball, and a ball in play has its place");
    if (rec.ball < 0) return {rec.parked.hot, rec.parked.cold};
    const size_t i = static_cast<size_t>(rec.ball);
    return {integrator_->hot()[i], integrator_->cold()[i]};
}

void PhysicsModule::BallChanged(PhysicsBody& rec) {
    // Keeps the hot record's pending mark in step with the cold record. A parked ball has no place
    // in the arrays to refresh.
    if (rec.ball >= 0) integrator_->Refresh(rec.ball);
}

Vector2 PhysicsModule::VelocityOf(const PhysicsBody& rec) const {
    return FromB2(rec.body ? rec.body->GetLinearVelocity() : BallOf(rec).hot.velocity);
}

void PhysicsModule::SetVelocityOf(PhysicsBody& rec, Vector2 v) {
    if (rec.body)
        rec.body->SetLinearVelocity(ToB2(v));
    else
        BallOf(rec).hot.velocity = ToB2(v);
}

float PhysicsModule::AngularVelocityOf(const PhysicsBody& rec) const {
    return rec.body ? rec.body->GetAngularVelocity() : BallOf(rec).cold.angularVelocity;
}

void PhysicsModule::SetAngularVelocityOf(PhysicsBody& rec, float w) {
    if (rec.body) {
        rec.body->SetAngularVelocity(w);
    } else {
        // Spin lives in the cold record, so the change must be announced; a linear velocity is hot
        // and needs no refresh.
        BallOf(rec).cold.angularVelocity = w;
        BallChanged(rec);
    }
}

void PhysicsModule::AddForceTo(PhysicsBody& rec, Vector2 force, ForceMode2D mode) {
    if (b2Body* b = rec.body) {
        if (mode == ForceMode2D::Impulse)
            b->ApplyLinearImpulseToCenter(ToB2(force), true);
        else
            b->ApplyForceToCenter(ToB2(force), true);
        return;
    }
    BallParts ball = BallOf(rec);
    if (mode == ForceMode2D::Impulse) {
        // An impulse acts at once: with invMass 0.5, an impulse of (4, 0) adds (2, 0) to the
        // velocity. A force instead accumulates in the cold record until the next step.
        ball.hot.velocity += ball.cold.invMass * ToB2(force);
    } else {
        ball.cold.force += ToB2(force);
        BallChanged(rec);
    }
}

Vector2 PhysicsModule::PositionOf(const PhysicsBody& rec) const {
    return FromB2(rec.body ? rec.body->GetPosition() : BallOf(rec).hot.position);
}

float PhysicsModule::AngleOf(const PhysicsBody& rec) const {
    return rec.body ? rec.body->GetAngle() : BallOf(rec).cold.angle;
}

bool PhysicsModule::IsAwake(const PhysicsBody& rec) const {
    // A ball in play never sleeps.
    if (!rec.body) return rec.ball >= 0;
    return rec.body->IsEnabled() && rec.body->IsAwake();
}

}  // namespace engine
