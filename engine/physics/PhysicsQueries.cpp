// Queries: ray casts, circle casts and point tests against the world and the swept balls.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>

#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Rays longer than this are cut here, to keep the segment's arithmetic finite.
constexpr float kMaxRayLength = 1.0e5f;

}  // namespace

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
    for (size_t i = 0; i < integrator_->size(); ++i) {
        const SweptBallHot& ball = integrator_->hot()[i];
        if (!((cast.mask >> ball.layer) & 1u)) continue;
        const b2Vec2 s = p1 - ball.position;
        const float b = b2Dot(s, s) - ball.radius * ball.radius;
        const float cr = b2Dot(s, r);
        const float sigma = cr * cr - rr * b;
        if (sigma < 0.0f || rr < b2_epsilon) continue;
        float a = -(cr + b2Sqrt(sigma));
        if (!(0.0f <= a && a <= cast.fraction * rr) || (c && a == cast.fraction * rr)) continue;
        a /= rr;
        c = integrator_->cold()[i].collider;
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

bool PhysicsModule::OverlapPoint(const Collider* c, Vector2 point) const {
    if (c->live_.fixture) return c->live_.fixture->TestPoint(ToB2(point));
    const PhysicsBody* rec = c->live_.body;
    if (!rec || !rec->swept) return false;
    const SweptBallHot& ball = BallOf(*rec).hot;
    const b2Vec2 d = ToB2(point) - ball.position;
    return b2Dot(d, d) <= ball.radius * ball.radius;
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
    for (size_t i = 0; i < integrator_->size(); ++i) {
        const SweptBallHot& ball = integrator_->hot()[i];
        if (!((q.mask >> ball.layer) & 1u)) continue;
        const b2Vec2 d = q.p - ball.position;
        if (b2Dot(d, d) <= ball.radius * ball.radius) return integrator_->cold()[i].collider;
    }
    return nullptr;
}

}  // namespace engine
