// The balls' swept-circle integrator: shape geometry, time of impact, push-out and bounces.
#include "engine/physics/BallIntegrator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using physics_detail::Select;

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
/// How much farther than its radius a shape's reach must lie for a ball to skip measuring its
/// distance: well past the touch tolerance and the rounding of the two.
constexpr float kApartMargin = 1.0e-3f;
/// What a cell's clearance leaves for the rounding of the cells' bounds, as a share of a cell
/// and of the coordinates' size.
constexpr float kClearanceCellShare = 0.01f;
constexpr float kClearanceCoordinateShare = 1.0e-6f;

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
    collider = physics_detail::ColliderOf(fixture);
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
    BS_PHYSICS_ASSERT(ball.cold.rec, "a ball comes into play with its record");
    auto at =
        std::lower_bound(cold_.begin(), cold_.end(), ball.cold.order,
                         [](const SweptBallCold& b, size_t order) { return b.order < order; });
    const size_t index = static_cast<size_t>(at - cold_.begin());
    const auto offset = static_cast<std::ptrdiff_t>(index);
    cold_.insert(at, ball.cold);
    SweptBallHot hot = ball.hot;
    hot.pending = ball.cold.Pending();
    hot_.insert(hot_.begin() + offset, hot);
    keepers_.insert(keepers_.begin() + offset, ball.keeper);
    Renumber(index, cold_.size());
    return static_cast<int>(index);
}

SweptBall BallIntegrator::Erase(int index) {
    BS_PHYSICS_ASSERT(index >= 0 && static_cast<size_t>(index) < hot_.size(),
                      "only a ball in play can be erased");
    const size_t i = static_cast<size_t>(index);
    SweptBall out{hot_[i], cold_[i], keepers_[i]};
    hot_.erase(hot_.begin() + index);
    keepers_.erase(keepers_.begin() + index);
    cold_.erase(cold_.begin() + index);
    Renumber(i, cold_.size());
    return out;
}

void BallIntegrator::Reorder(int index, size_t order) {
    SweptBall ball = Erase(index);
    ball.cold.order = order;
    Insert(ball);
}

void BallIntegrator::Renumber(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) cold_[i].rec->ball = static_cast<int>(i);
}

// --- the step ------------------------------------------------------------------------------

void BallIntegrator::Step(PhysicsModule& module, float dt) {
    if (dt <= 0.0f || hot_.empty()) return;
    BuildShapes(module, dt);
    if (!shortcuts || !(dt < kFar)) {
        for (size_t i = 0; i < hot_.size(); ++i) MoveBall(module, i, dt);
        return;
    }
    // The balls that cannot reach any shape fly straight on in one packed pass; the others,
    // in order, take the full path (their contacts are queued in the same order as when every
    // ball took it, since a free ball meets nothing).
    FindFreeBalls(dt);
    FlyFreeBalls(dt);
    for (size_t i = 0; i < hot_.size(); ++i)
        if (free_[i] == 0)
            MoveBall(module, i, dt);
        else
            ++freeFlights_;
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
    BuildClearance();
}

void BallIntegrator::BuildClearance() {
    // Worked out cell by cell when a ball first asks (see Clearance): most cells hold no ball.
    const size_t cells = static_cast<size_t>(4 * nx_ * ny_);
    if (clearStamps_.size() < cells) {
        clearStamps_.resize(cells, 0);
        clear_.resize(cells, 0.0f);
    }
    if (++clearStamp_ == 0) {
        // After four billion steps: no stamp may pass for this step's.
        std::fill(clearStamps_.begin(), clearStamps_.end(), 0u);
        clearStamp_ = 1;
    }
    // Less what the rounding of a coordinate into its cell may move it by.
    clearMargin_ = kClearanceCellShare * cell_ +
                   kClearanceCoordinateShare * (std::fabs(origin_.x) + std::fabs(origin_.y) +
                                                static_cast<float>(nx_ + ny_) * cell_);
}

float BallIntegrator::Clearance(int fx, int fy) {
    // Half-cells: a quarter of a grid cell each, so that a ball's own distance to the shapes
    // is not much larger than its half-cell's.
    const size_t index = static_cast<size_t>(fy * 2 * nx_ + fx);
    if (clearStamps_[index] == clearStamp_) return clear_[index];
    const float half = 0.5f * cell_;
    const b2Vec2 lo =
        origin_ + b2Vec2(static_cast<float>(fx) * half, static_cast<float>(fy) * half);
    const b2Vec2 hi = lo + b2Vec2(half, half);
    // A shape whose reach touches none of the 3 x 3 cells around is a cell away at least.
    float best = cell_;
    const int cx = fx / 2, cy = fy / 2;
    for (int y = std::max(0, cy - 1); y <= std::min(ny_ - 1, cy + 1); ++y)
        for (int x = std::max(0, cx - 1); x <= std::min(nx_ - 1, cx + 1); ++x) {
            const size_t cellIndex = static_cast<size_t>(y * nx_ + x);
            for (int i = cellStart_[cellIndex]; i < cellStart_[cellIndex + 1]; ++i) {
                const b2AABB& box = boxes_[static_cast<size_t>(cellItems_[static_cast<size_t>(i)])];
                // The distance between the two boxes along the axis where they lie apart most.
                const float gap =
                    std::max(std::max(box.lowerBound.x - hi.x, lo.x - box.upperBound.x),
                             std::max(box.lowerBound.y - hi.y, lo.y - box.upperBound.y));
                best = std::min(best, gap);
            }
        }
    clearStamps_[index] = clearStamp_;
    clear_[index] = best - clearMargin_;
    return clear_[index];
}

void BallIntegrator::FindFreeBalls(float dt) {
    const size_t n = hot_.size();
    free_.resize(n);
    const float half = 0.5f * cell_;
    const float maxX = static_cast<float>(2 * nx_ - 1), maxY = static_cast<float>(2 * ny_ - 1);
    for (size_t i = 0; i < n; ++i) {
        SweptBallHot& b = hot_[i];
        const b2Vec2 c = b.position, v = b.velocity;
        free_[i] = 0;
        b.cell = -1;
        // What the full path would treat apart: a ball lost far away, a force, a turn, a touch.
        if (b.pending != 0 || !c.IsValid() || !v.IsValid() || std::fabs(c.x) > kFar ||
            std::fabs(c.y) > kFar || !(v.LengthSquared() < kFar))
            continue;
        if (shapes_.empty()) {
            free_[i] = ~0u;
            continue;
        }
        const float reach = v.Length() * dt + b.radius + 0.02f;
        // A ball outside the grid is at least as far from every shape as the edge half-cell
        // nearest to it.
        const int fx = static_cast<int>(std::clamp((c.x - origin_.x) / half, 0.0f, maxX));
        const int fy = static_cast<int>(std::clamp((c.y - origin_.y) / half, 0.0f, maxY));
        b.cell = fy * 2 * nx_ + fx;
        free_[i] = Clearance(fx, fy) > reach ? ~0u : 0u;
    }
}

void BallIntegrator::FlyFreeBalls(float dt) {
    // The full path of a ball that meets nothing, step by step as MoveBall and Land take it:
    // the path ends at start + dt x v; the velocity that carries it there is that move over
    // dt; its force, zero, joins that velocity (adding +0 as the full path does, which keeps
    // the sign of a zero). Every ball is worked out and a mask keeps the old values of the
    // balls that are not free, so that the loop has no branch and the compiler may pack the
    // balls into vector lanes.
    const float inverse = 1.0f / dt;
    const size_t n = hot_.size();
    SweptBallHot* balls = hot_.data();
    const uint32_t* masks = free_.data();
    for (size_t i = 0; i < n; ++i) {
        SweptBallHot& b = balls[i];
        const float px = b.position.x, py = b.position.y;
        const float vx = b.velocity.x, vy = b.velocity.y;
        const float ex = px + dt * vx, ey = py + dt * vy;
        const float carryX = inverse * (ex - px), carryY = inverse * (ey - py);
        const float movedX = carryX + 0.0f, movedY = carryY + 0.0f;
        const uint32_t m = masks[i];
        b.position.x = Select(m, px + dt * movedX, px);
        b.position.y = Select(m, py + dt * movedY, py);
        b.velocity.x = Select(m, vx + (movedX - carryX), vx);
        b.velocity.y = Select(m, vy + (movedY - carryY), vy);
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
    // The layers the ball meets (a shape's layer is in range already).
    const uint32_t mask = module.GetLayerCollisionMask(layer);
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
                if (!((mask >> shapes_[static_cast<size_t>(k)].layer) & 1u)) continue;
                candidates_.push_back(k);
            }
        }
}

void BallIntegrator::Report(PhysicsModule& module, const SweptBallCold& ball,
                            const SweepShape& shape, b2Vec2 centre, b2Vec2 normal, float r) {
    PhysicsModule::ContactEvent e;
    e.a = Ref<Collider>(ball.collider);
    e.b = Ref<Collider>(shape.collider);
    e.trigger = false;
    e.point = FromB2(centre - r * normal);
    e.normal = FromB2(-normal);  // from the ball toward the other
    module.events_.push_back(e);
}

void BallIntegrator::MoveBall(PhysicsModule& module, size_t which, float dt) {
    SweptBallHot& hot = hot_[which];
    SweptBallCold& ball = cold_[which];
    const float r = hot.radius;
    const b2Vec2 start = hot.position;
    b2Vec2 c = start;
    b2Vec2 v = hot.velocity;
    // The velocity that carries the ball from its start to where its path ends.
    b2Vec2 carry = v;

    if (!c.IsValid() || !v.IsValid() || std::fabs(c.x) > kFar || std::fabs(c.y) > kFar ||
        !(v.LengthSquared() < kFar)) {
        // Lost far outside any field: it flies on as it is.
        Land(hot, ball, carry, v, dt);
        hot.pending = ball.Pending();
        return;
    }
    // Everything the ball can reach this step: its speed is kept through bounces.
    float reach = v.Length() * dt + r + 0.02f;
    Gather(module, hot.layer, c, reach);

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

    // 1. Out of anything that moved into the ball. A round that pushes nothing has measured
    // every candidate where the ball now stands: it overlaps none of them.
    bool settled = false;
    for (int round = 0; round < kPushRounds; ++round) {
        bool pushed = false;
        for (int index : candidates_) {
            const SweepShape& s = shapes_[static_cast<size_t>(index)];
            // A shape whose reach lies farther from the ball than its radius along x or y
            // cannot hold it (its distance is at least that far).
            const b2AABB& box = boxes_[static_cast<size_t>(index)];
            const float apart = std::max(std::max(box.lowerBound.x - c.x, c.x - box.upperBound.x),
                                         std::max(box.lowerBound.y - c.y, c.y - box.upperBound.y));
            if (shortcuts && apart > r + kApartMargin) continue;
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
        if (!pushed) {
            settled = true;
            break;
        }
    }
    if (!settled && Overlaps(c, r, dt)) {
        // Squeezed between two colliders closer than the ball is wide (a hexagon turning
        // toward its neighbour): out to the nearest free spot, searched ring by ring.
        ++squeezes_;
        reach += kSqueezeSearch;
        Gather(module, hot.layer, c, reach);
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
            const b2Vec2 w = v - s.velocity;
            if (shortcuts) {
                // A shape whose reach the ball's path (until the best hit so far) does not
                // come near cannot be hit on it.
                const b2Vec2 end = p + best.time * w;
                const b2Vec2 pad(r + kApartMargin, r + kApartMargin);
                b2AABB path;
                path.lowerBound = b2Min(p, end) - pad;
                path.upperBound = b2Max(p, end) + pad;
                if (!b2TestOverlap(path, boxes_[static_cast<size_t>(index)])) continue;
            }
            SweepHit h;
            if (!Sweep(s, p, w, r, best.time, h)) continue;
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
    Land(hot, ball, carry, v, dt);
    hot.pending = ball.Pending();
}

void BallIntegrator::Land(SweptBallHot& hot, SweptBallCold& ball, b2Vec2 carry, b2Vec2 velocity,
                          float dt) {
    // As a body's step integrates it: the forces join the carrying velocity (its gravity scale
    // is 0), and the position moves by dt times the result.
    const b2Vec2 moved = carry + (dt * ball.invMass) * ball.force;
    hot.position += dt * moved;
    hot.velocity = velocity + (moved - carry);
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
