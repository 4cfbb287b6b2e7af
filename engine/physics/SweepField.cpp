// The copy of the world's surfaces and the traces through it.
#include "engine/physics/SweepField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsModule.h"

namespace engine {

void SweepField::Capture(PhysicsModule& module, int ballLayer, Vector2 drift) {
    surfaces_.clear();
    drift_ = ToB2(drift);
    // Read as the last step left the world: nothing is built or moved here, so looking
    // never changes what the game does next. A line made since that step is not in yet.
    for (b2Body* b = module.world().GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor()) continue;
            Collider* col = physics_detail::ColliderOf(f);
            if (!col || !col->gameObject() || !col->isActiveAndEnabled()) continue;
            if (!module.LayersCollide(ballLayer, col->gameObject()->layer)) continue;
            Surface s;
            if (!s.shape.Set(f, b->GetTransform())) continue;
            s.box = s.shape.Bounds();
            if (!s.box.IsValid()) continue;
            s.moving = b->GetType() == b2_kinematicBody;
            s.collider = col;
            surfaces_.push_back(s);
        }
    }
}

Vector2 SweepField::centre(int surface) const {
    return FromB2(at(surface).shape.centre);
}

void SweepField::RestoreAll() {
    for (Surface& s : surfaces_) s.removed = false;
}

float SweepField::Trace(Vector2 from, Vector2 velocity, float radius, float maxTime,
                        int maxContacts, const ContactFn& onContact) const {
    b2Vec2 c = ToB2(from);
    b2Vec2 v = ToB2(velocity);
    float t = 0.0f;
    int contacts = 0;
    const float speed = v.Length();
    if (speed <= 0.0f || maxTime <= 0.0f) return 0.0f;
    while (t < maxTime) {
        const float window = std::min(kChunkSeconds, maxTime - t);
        // What the ball can reach in this window, in the frame of still surfaces; a moving
        // surface's box is moved to where it stands now and widened by its drift.
        b2AABB reach;
        reach.lowerBound = b2Min(c, c + window * v) - b2Vec2(radius, radius);
        reach.upperBound = b2Max(c, c + window * v) + b2Vec2(radius, radius);
        const Surface* first = nullptr;
        SweepHit best;
        best.time = window;
        for (const Surface& s : surfaces_) {
            if (s.removed) continue;
            b2Vec2 offset = s.moving ? t * drift_ : b2Vec2(0, 0);
            b2AABB box = s.box;
            box.lowerBound += offset;
            box.upperBound += offset;
            if (s.moving) {
                b2Vec2 more = window * drift_;
                box.lowerBound = b2Min(box.lowerBound, box.lowerBound + more);
                box.upperBound = b2Max(box.upperBound, box.upperBound + more);
            }
            if (!b2TestOverlap(reach, box)) continue;
            // In the frame of the surface as it stood at capture.
            b2Vec2 p = c - offset;
            b2Vec2 w = s.moving ? v - drift_ : v;
            SweepHit h;
            if (!BallIntegrator::Sweep(s.shape, p, w, radius, best.time, h)) continue;
            if (first && h.time >= best.time) continue;
            best = h;
            first = &s;
        }
        if (!first) {
            c += window * v;
            t += window;
            continue;
        }
        c += best.time * v;
        t += best.time;
        const b2Vec2 n = best.normal;
        v = BallIntegrator::Bounce(v, n, first->moving ? drift_ : b2Vec2(0, 0));
        Contact hit;
        hit.surface = static_cast<int>(first - surfaces_.data());
        hit.time = t;
        hit.point = FromB2(c);
        hit.normal = FromB2(n);
        ++contacts;
        if (onContact && !onContact(hit)) return t;
        if (contacts >= maxContacts) return t;
    }
    return maxTime;
}

}  // namespace engine
