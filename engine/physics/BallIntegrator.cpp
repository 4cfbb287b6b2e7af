// The balls' swept-circle integrator: shape geometry, time of impact, push-out and bounces.
#include "engine/physics/BallIntegrator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

/// A ball whose last contact lies this close behind it is still touching that collider: the
/// same collider found again (a hexagon turning into it) is not a new touch.
constexpr float kTouchSkin = 0.01f;
/// Push-out rounds per step: one collider's push can land the ball in a neighbour.
constexpr int kPushRounds = 8;
/// How far (and in how many rings) a squeezed ball looks for a free spot.
constexpr float kSqueezeSearch = 0.5f;
constexpr int kSqueezeRings = 50;
/// Coordinates beyond this are no field's: such shapes and balls are left alone.
constexpr float kFar = 1.0e6f;

Collider* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

/// Whether the point `p` (on a circle around vertex i) lies in the vertex's own region, past
/// both edges that meet there.
bool InVertexRegion(const SweepShape& s, int i, b2Vec2 p) {
    int prev = (i + s.count - 1) % s.count;
    int next = (i + 1) % s.count;
    b2Vec2 d = p - s.vertices[i];
    return b2Dot(d, s.vertices[next] - s.vertices[i]) <= 0.0f &&
           b2Dot(d, s.vertices[prev] - s.vertices[i]) <= 0.0f;
}

/// Time at which a point at `m` (relative to a disc centre) moving with `w` enters the disc of
/// radius `R`, moving inward. `inside` allows a start already within the disc.
bool DiscHit(b2Vec2 m, b2Vec2 w, float R, float maxTime, float& t, b2Vec2& normal) {
    float b = b2Dot(m, w);
    if (b >= 0.0f) return false;  // moving away or along
    float a = b2Dot(w, w);
    float c = b2Dot(m, m) - R * R;
    float s;
    if (c <= 0.0f) {
        s = 0.0f;  // touching or just inside, moving in
    } else {
        float disc = b * b - a * c;
        if (disc < 0.0f) return false;
        s = (-b - std::sqrt(disc)) / a;
        if (s < 0.0f) s = 0.0f;
    }
    if (s > maxTime) return false;
    b2Vec2 at = m + s * w;
    float len = at.Length();
    if (len <= 0.0f || b2Dot(at, w) >= 0.0f) return false;  // a graze: no push either way
    t = s;
    normal = (1.0f / len) * at;
    return true;
}

}  // namespace

bool SweepShape::Set(const b2Fixture* fixture, const b2Transform& xf) {
    const b2Shape* shape = fixture->GetShape();
    collider = ColliderOf(fixture);
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        circle = true;
        count = 0;
        centre = b2Mul(xf, c->m_p);
        radius = c->m_radius;
        return true;
    }
    if (shape->GetType() == b2Shape::e_polygon) {
        const auto* p = static_cast<const b2PolygonShape*>(shape);
        circle = false;
        count = p->m_count;
        for (int i = 0; i < count; ++i) {
            vertices[i] = b2Mul(xf, p->m_vertices[i]);
            normals[i] = b2Mul(xf.q, p->m_normals[i]);
        }
        centre = b2Mul(xf, p->m_centroid);
        radius = p->m_radius;
        return true;
    }
    return false;
}

b2AABB SweepShape::Bounds() const {
    b2AABB box;
    if (circle) {
        box.lowerBound = centre - b2Vec2(radius, radius);
        box.upperBound = centre + b2Vec2(radius, radius);
        return box;
    }
    box.lowerBound = box.upperBound = vertices[0];
    for (int i = 1; i < count; ++i) {
        box.lowerBound = b2Min(box.lowerBound, vertices[i]);
        box.upperBound = b2Max(box.upperBound, vertices[i]);
    }
    box.lowerBound -= b2Vec2(radius, radius);
    box.upperBound += b2Vec2(radius, radius);
    return box;
}

float BallIntegrator::Distance(const SweepShape& s, b2Vec2 p, b2Vec2& normal) {
    if (s.circle) {
        b2Vec2 d = p - s.centre;
        float len = d.Length();
        normal = len > 0.0f ? (1.0f / len) * d : b2Vec2(0.0f, 1.0f);
        return len - s.radius;
    }
    // Inside the core polygon: the face of least penetration.
    float maxSep = -std::numeric_limits<float>::max();
    int face = 0;
    for (int i = 0; i < s.count; ++i) {
        float sep = b2Dot(s.normals[i], p - s.vertices[i]);
        if (sep > maxSep) {
            maxSep = sep;
            face = i;
        }
    }
    if (maxSep <= 0.0f) {
        normal = s.normals[face];
        return maxSep - s.radius;
    }
    // Outside: the nearest point of the outline.
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < s.count; ++i) {
        b2Vec2 a = s.vertices[i];
        b2Vec2 e = s.vertices[(i + 1) % s.count] - a;
        float len2 = b2Dot(e, e);
        float u = len2 > 0.0f ? std::clamp(b2Dot(p - a, e) / len2, 0.0f, 1.0f) : 0.0f;
        b2Vec2 d = p - (a + u * e);
        float dist = d.Length();
        if (dist < best) {
            best = dist;
            normal = dist > 0.0f ? (1.0f / dist) * d : s.normals[i];
        }
    }
    return best - s.radius;
}

bool BallIntegrator::Sweep(const SweepShape& s, b2Vec2 p, b2Vec2 w, float r, float maxTime,
                           SweepHit& hit) {
    const float R = r + s.radius;
    if (s.circle) {
        float t;
        b2Vec2 n;
        if (!DiscHit(p - s.centre, w, R, maxTime, t, n)) return false;
        hit.time = t;
        hit.normal = n;
        return true;
    }
    bool found = false;
    float best = maxTime;
    // Faces: the outline pushed out by R, entered through its flat part.
    for (int i = 0; i < s.count; ++i) {
        const b2Vec2 n = s.normals[i];
        float dn = b2Dot(n, w);
        if (dn >= 0.0f) continue;
        float ahead = b2Dot(n, p - s.vertices[i]);
        if (ahead < -kTouchTolerance) continue;  // behind this face
        // Already within reach of the face (pressed in by something else) and moving into it:
        // a hit now, so the ball never goes deeper.
        float gap = ahead - R;
        float t = gap > 0.0f ? gap / -dn : 0.0f;
        if (t > best) continue;
        b2Vec2 e = s.vertices[(i + 1) % s.count] - s.vertices[i];
        float along = b2Dot(p + t * w - s.vertices[i], e);
        if (along < 0.0f || along > b2Dot(e, e)) continue;  // a corner's business
        best = t;
        hit.time = t;
        hit.normal = n;
        found = true;
    }
    // Corners: the rounded ends, each only in its own region.
    for (int i = 0; i < s.count; ++i) {
        float t;
        b2Vec2 n;
        if (!DiscHit(p - s.vertices[i], w, R, best, t, n)) continue;
        if (t == 0.0f && !InVertexRegion(s, i, p)) continue;
        if (found && t >= best) continue;
        best = t;
        hit.time = t;
        hit.normal = n;
        found = true;
    }
    return found;
}

bool BallIntegrator::Overlaps(b2Vec2 c, float r, float dt) const {
    for (int index : candidates_) {
        const SweepShape& s = shapes_[static_cast<size_t>(index)];
        b2Vec2 n;
        if (Distance(s, c + dt * s.velocity, n) - r < -kTouchTolerance) return true;
    }
    return false;
}

// --- the store ---------------------------------------------------------------------------

int BallIntegrator::Insert(const SweptBall& ball) {
    auto at = std::lower_bound(balls_.begin(), balls_.end(), ball.order,
                               [](const SweptBall& b, size_t order) { return b.order < order; });
    const size_t index = static_cast<size_t>(at - balls_.begin());
    balls_.insert(at, ball);
    Renumber(index, balls_.size());
    return static_cast<int>(index);
}

SweptBall BallIntegrator::Erase(int index) {
    const size_t i = static_cast<size_t>(index);
    SweptBall out = balls_[i];
    balls_.erase(balls_.begin() + index);
    Renumber(i, balls_.size());
    return out;
}

void BallIntegrator::Reorder(int index, size_t order) {
    SweptBall ball = Erase(index);
    ball.order = order;
    Insert(ball);
}

void BallIntegrator::Renumber(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) balls_[i].rec->ball = static_cast<int>(i);
}

// --- the step ------------------------------------------------------------------------------

void BallIntegrator::Step(PhysicsModule& module, float dt) {
    if (dt <= 0.0f || balls_.empty()) return;
    BuildShapes(module, dt);
    for (SweptBall& ball : balls_) MoveBall(module, ball, dt);
}

void BallIntegrator::BuildShapes(PhysicsModule& module, float dt) {
    // Every solid collider with a body at its end-of-step pose, bucketed in a grid: the balls
    // look only at the cells their step can reach.
    shapes_.clear();
    boxes_.clear();
    for (PhysicsBody* rec : module.worldBodies_) {
        b2Body* b = rec->body;
        if (!b->IsEnabled()) continue;
        const bool moving = b->GetType() != b2_staticBody;
        for (Collider* col : rec->colliders) {
            b2Fixture* f = PhysicsModule::FixtureOf(col);
            if (!f || f->IsSensor() || !col->gameObject()) continue;
            // Kinematic and dynamic bodies are integrated by Box2D as position += dt * v,
            // angle += dt * w (a dynamic body's own forces and contacts aside).
            b2Transform xf = b->GetTransform();
            if (moving)
                xf.Set(b->GetPosition() + dt * b->GetLinearVelocity(),
                       b->GetAngle() + dt * b->GetAngularVelocity());
            SweepShape sh;
            if (!sh.Set(f, xf)) continue;
            sh.velocity =
                b->GetType() == b2_dynamicBody ? b->GetLinearVelocity() : ToB2(rec->stepVelocity);
            sh.layer = PhysicsModule::LayerOf(col);
            // The shape's reach over the step: where it stood at the start as well.
            b2AABB box = sh.Bounds();
            b2Vec2 back = -dt * sh.velocity;
            if (!box.IsValid() || !back.IsValid() || std::fabs(box.lowerBound.x) > kFar ||
                std::fabs(box.lowerBound.y) > kFar || std::fabs(box.upperBound.x) > kFar ||
                std::fabs(box.upperBound.y) > kFar)
                continue;  // nowhere a ball can be
            box.lowerBound = b2Min(box.lowerBound, box.lowerBound + back);
            box.upperBound = b2Max(box.upperBound, box.upperBound + back);
            shapes_.push_back(sh);
            boxes_.push_back(box);
        }
    }
    stamps_.assign(shapes_.size(), 0);
    stamp_ = 0;
    cellStart_.clear();
    cellItems_.clear();
    if (shapes_.empty()) return;
    b2AABB all = boxes_[0];
    for (const b2AABB& box : boxes_) all.Combine(box);
    origin_ = all.lowerBound;
    b2Vec2 size = all.upperBound - all.lowerBound;
    cell_ = std::max({kCellSize, size.x / kMaxCells, size.y / kMaxCells});
    nx_ = std::max(1, static_cast<int>(size.x / cell_) + 1);
    ny_ = std::max(1, static_cast<int>(size.y / cell_) + 1);
    // Counting sort of the shapes into their cells.
    cellStart_.assign(static_cast<size_t>(nx_ * ny_ + 1), 0);
    auto range = [&](const b2AABB& box, int& x0, int& y0, int& x1, int& y1) {
        x0 = std::clamp(static_cast<int>((box.lowerBound.x - origin_.x) / cell_), 0, nx_ - 1);
        y0 = std::clamp(static_cast<int>((box.lowerBound.y - origin_.y) / cell_), 0, ny_ - 1);
        x1 = std::clamp(static_cast<int>((box.upperBound.x - origin_.x) / cell_), 0, nx_ - 1);
        y1 = std::clamp(static_cast<int>((box.upperBound.y - origin_.y) / cell_), 0, ny_ - 1);
    };
    for (const b2AABB& box : boxes_) {
        int x0, y0, x1, y1;
        range(box, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(y * nx_ + x + 1)];
    }
    for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
    cellItems_.assign(static_cast<size_t>(cellStart_.back()), 0);
    cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t k = 0; k < boxes_.size(); ++k) {
        int x0, y0, x1, y1;
        range(boxes_[k], x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                cellItems_[static_cast<size_t>(cellFill_[static_cast<size_t>(y * nx_ + x)]++)] =
                    static_cast<int>(k);
    }
}

void BallIntegrator::Gather(PhysicsModule& module, int layer, b2Vec2 c, float reach) {
    candidates_.clear();
    if (shapes_.empty()) return;
    ++stamp_;
    float lx = c.x - reach - origin_.x, ly = c.y - reach - origin_.y;
    float ux = c.x + reach - origin_.x, uy = c.y + reach - origin_.y;
    if (ux < 0.0f || uy < 0.0f || lx > static_cast<float>(nx_) * cell_ ||
        ly > static_cast<float>(ny_) * cell_)
        return;
    int x0 = std::clamp(static_cast<int>(lx / cell_), 0, nx_ - 1);
    int y0 = std::clamp(static_cast<int>(ly / cell_), 0, ny_ - 1);
    int x1 = std::clamp(static_cast<int>(ux / cell_), 0, nx_ - 1);
    int y1 = std::clamp(static_cast<int>(uy / cell_), 0, ny_ - 1);
    b2AABB ballBox;
    ballBox.lowerBound = c - b2Vec2(reach, reach);
    ballBox.upperBound = c + b2Vec2(reach, reach);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            size_t cellIndex = static_cast<size_t>(y * nx_ + x);
            for (int i = cellStart_[cellIndex]; i < cellStart_[cellIndex + 1]; ++i) {
                int k = cellItems_[static_cast<size_t>(i)];
                if (stamps_[static_cast<size_t>(k)] == stamp_) continue;
                stamps_[static_cast<size_t>(k)] = stamp_;
                if (!b2TestOverlap(ballBox, boxes_[static_cast<size_t>(k)])) continue;
                if (!module.LayersCollide(layer, shapes_[static_cast<size_t>(k)].layer)) continue;
                candidates_.push_back(k);
            }
        }
}

void BallIntegrator::Report(PhysicsModule& module, SweptBall& ball, const SweepShape& shape,
                            b2Vec2 centre, b2Vec2 normal, float r) {
    PhysicsModule::ContactEvent e;
    e.a = Ref<Collider>(ball.collider);
    e.b = Ref<Collider>(shape.collider);
    e.trigger = false;
    e.point = FromB2(centre - r * normal);
    e.normal = FromB2(-normal);  // from the ball toward the other
    module.events_.push_back(e);
}

void BallIntegrator::MoveBall(PhysicsModule& module, SweptBall& ball, float dt) {
    const float r = ball.radius;
    const b2Vec2 start = ball.position;
    b2Vec2 c = start;
    b2Vec2 v = ball.velocity;
    // The velocity that carries the ball from its start to where its path ends.
    b2Vec2 carry = v;

    if (!c.IsValid() || !v.IsValid() || std::fabs(c.x) > kFar || std::fabs(c.y) > kFar ||
        !(v.LengthSquared() < kFar)) {
        // Lost far outside any field: it flies on as it is.
        Land(ball, carry, v, dt);
        return;
    }
    // Everything the ball can reach this step: its speed is kept through bounces.
    float reach = v.Length() * dt + r + 0.02f;
    Gather(module, ball.layer, c, reach);

    const uint64_t touching = ball.touchingId;
    bool anyHit = false;
    const Collider* lastHit = nullptr;
    float sinceLastHit = 0.0f;
    auto hitCollider = [&](const SweepShape& s, b2Vec2 normal) {
        bool same = !anyHit && s.collider && s.collider->InstanceId() == touching;
        if (!same && s.collider) Report(module, ball, s, c, normal, r);
        anyHit = true;
        lastHit = s.collider;
        sinceLastHit = 0.0f;
    };

    // 1. Out of anything that moved into the ball.
    for (int round = 0; round < kPushRounds; ++round) {
        bool pushed = false;
        for (int index : candidates_) {
            const SweepShape& s = shapes_[static_cast<size_t>(index)];
            // Where the ball stands relative to the shape at the start of the step.
            b2Vec2 n;
            float d = Distance(s, c + dt * s.velocity, n) - r;
            if (d >= -kTouchTolerance) continue;
            c += (-d) * n;
            ++pushOuts_;
            pushed = true;
            float vn = b2Dot(v, n);
            if (vn < 0.0f) v -= (2.0f * vn) * n;
            hitCollider(s, n);
        }
        if (!pushed) break;
    }
    if (Overlaps(c, r, dt)) {
        // Squeezed between two colliders closer than the ball is wide (a hexagon turning
        // toward its neighbour): out to the nearest free spot, searched ring by ring.
        ++squeezes_;
        reach += kSqueezeSearch;
        Gather(module, ball.layer, c, reach);
        bool freed = false;
        for (int ring = 1; ring <= kSqueezeRings && !freed; ++ring) {
            float dist = kSqueezeSearch * static_cast<float>(ring) / kSqueezeRings;
            for (int k = 0; k < 16 && !freed; ++k) {
                float a = static_cast<float>(k) * (b2_pi / 8.0f);
                b2Vec2 at = c + dist * b2Vec2(std::cos(a), std::sin(a));
                if (!Overlaps(at, r, dt)) {
                    c = at;
                    freed = true;
                }
            }
        }
    }

    // 2. The path, bounce by bounce.
    float t = 0.0f;
    int bounces = 0;
    while (t < dt) {
        float remaining = dt - t;
        const SweepShape* first = nullptr;
        SweepHit best;
        best.time = remaining;
        for (int index : candidates_) {
            const SweepShape& s = shapes_[static_cast<size_t>(index)];
            // In the frame of the shape at its end-of-step pose.
            b2Vec2 p = c + (dt - t) * s.velocity;
            SweepHit h;
            if (!Sweep(s, p, v - s.velocity, r, best.time, h)) continue;
            if (first && h.time >= best.time) continue;
            best = h;
            first = &s;
        }
        if (!first) {
            c += remaining * v;
            sinceLastHit += remaining * v.Length();
            t = dt;
            break;
        }
        c += best.time * v;
        sinceLastHit += best.time * v.Length();
        t += best.time;
        const b2Vec2 n = best.normal;
        v = Bounce(v, n, first->velocity);
        hitCollider(*first, n);
        if (++bounces >= kMaxBounces) {
            // Wedged: stay at the last contact for the rest of the step.
            ++cappedSteps_;
            break;
        }
    }

    ball.touchingId = (lastHit && sinceLastHit < kTouchSkin) ? lastHit->InstanceId() : 0;
    carry = (1.0f / dt) * (c - start);
    Land(ball, carry, v, dt);
}

void BallIntegrator::Land(SweptBall& ball, b2Vec2 carry, b2Vec2 velocity, float dt) {
    // As a body's step integrates it: the forces join the carrying velocity (its gravity scale
    // is 0), and the position moves by dt times the result.
    const b2Vec2 moved = carry + (dt * ball.invMass) * ball.force;
    ball.position += dt * moved;
    ball.velocity = velocity + (moved - carry);
    ball.force.SetZero();
    if (ball.angularVelocity != 0.0f) {
        // A fixed rotation keeps only what turns the body directly (a set angular velocity).
        float w = ball.angularVelocity;
        if (const Rigidbody2D* rb = ball.rec->rigidbody)
            w *= 1.0f / (1.0f + dt * rb->angularDrag());
        const float turn = dt * w;
        if (turn * turn > b2_maxRotationSquared) w *= b2_maxRotation / b2Abs(turn);
        ball.angle += dt * w;
        ball.angularVelocity = w;
        ball.turned = true;
    }
}

}  // namespace engine
