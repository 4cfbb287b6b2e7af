// BallIntegrator: the balls' own store and their exact swept bounces. A swept ball (a fast
// frictionless circle that bounces without loss, see PhysicsModule::useBallIntegrator) has no
// Box2D body: its position and velocity live here, in the module's order of bodies (a packed
// array of what every step touches beside one of the rest, see SweptBall.h), and each fixed step
// moves it by time-of-impact sweeps against the colliders of the world instead of Box2D's solver.
//
// Each fixed step, before the world steps, against every solid collider at its end-of-step pose
// (a kinematic or dynamic body's pose predicted from its velocities as Box2D will integrate
// them):
//  1. A ball overlapping a collider (a hexagon that turned into it, a block that descended or
//     was moved onto it) is pushed out along the surface normal; a ball squeezed between two
//     colliders closer than its width goes to the nearest free spot around it.
//  2. The ball sweeps its path for the whole step: the first surface it meets stops it there,
//     the velocity is mirrored about the contact normal, and the rest of the step continues
//     from the contact (several bounces per step, at most kMaxBounces; past that the ball stays
//     at its last contact for the rest of the step, never inside a collider).
//     A moving collider is swept in the frame that moves with it (relative velocity), so a
//     moving block is met exactly where it is at that instant.
//  3. Every new touch is queued as a solid contact, delivered with the module's other contacts.
//  4. The ball lands at the end of its path, reached as start + dt x the velocity that carries it
//     there (the forces added since the last step joining that velocity), which is how a body's
//     step integrates it, so that a seeded run plays as it did while balls had bodies.
// A ball that cannot reach any shape in the step (its half-cell of the grid lies farther from
// every shape's reach than the ball's own reach, and it waits for no force, turn or touch)
// takes a shortcut that gives it the same bits: all such balls are moved in one packed pass
// before the others take the full path in order; on the full path, the shapes whose reach the
// ball's position or path does not come near are not measured (shortcuts off: every ball
// takes the full path and measures every shape it gathered).
// A touch at a zero time of impact with a ball moving away is not a hit. Balls never meet each
// other here; a dynamic body is met as a moving wall (the ball bounces, the body is not pushed).
// Triggers, ray casts and point queries meet the balls through the PhysicsModule. Nothing is
// allocated per step once the buffers have grown.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/SweptBall.h"

namespace engine {

class Collider;
class PhysicsModule;

/// A collider the ball may meet during a step, in world space at its end-of-step pose.
struct SweepShape {
    static constexpr int kMaxVertices = b2_maxPolygonVertices;
    bool circle = false;
    int count = 0;
    b2Vec2 vertices[kMaxVertices];
    b2Vec2 normals[kMaxVertices];
    b2Vec2 centre{0, 0};
    float radius = 0.0f;    ///< the shape's own rounding (circle radius, polygon skin)
    b2Vec2 velocity{0, 0};  ///< how the shape moves during the step
    Collider* collider = nullptr;
    int layer = 0;

    /// Fills the shape from a fixture placed by `xf`. False for shapes the sweep does not know.
    bool Set(const b2Fixture* fixture, const b2Transform& xf);
    /// The shape's bounding box, its rounding included.
    b2AABB Bounds() const;
};

/// The result of a sweep or a distance test.
struct SweepHit {
    float time = 0.0f;    ///< seconds from the start of the sweep
    b2Vec2 normal{0, 0};  ///< the surface normal, from the shape toward the ball
};

class BallIntegrator {
public:
    static constexpr int kMaxBounces = 8;
    /// Distances this small count as touching (world units).
    static constexpr float kTouchTolerance = 1.0e-4f;

    // --- the store: the balls in play, in the module's order of their records ----------------
    // Two arrays of the same length, a ball at the same index in both: its hot part (read and
    // written by every step) and its cold part.
    size_t size() const { return hot_.size(); }
    bool empty() const { return hot_.empty(); }
    std::vector<SweptBallHot>& hot() { return hot_; }
    const std::vector<SweptBallHot>& hot() const { return hot_; }
    std::vector<SweptBallCold>& cold() { return cold_; }
    const std::vector<SweptBallCold>& cold() const { return cold_; }
    /// Each ball's KeptSpeed number (0: none), packed for the speed keeping's pass.
    std::vector<uint32_t>& keepers() { return keepers_; }
    const std::vector<uint32_t>& keepers() const { return keepers_; }
    /// Takes `ball` in at the place of its order and returns that place; the balls after it
    /// (and their records) learn their new places.
    int Insert(const SweptBall& ball);
    /// Takes the ball at `index` out and returns it.
    SweptBall Erase(int index);
    /// Moves the ball at `index` to the place of its (changed) order.
    void Reorder(int index, size_t order);
    /// After a change to the ball's cold record (a force, a spin, a mass): what it waits for.
    void Refresh(int index) {
        const size_t i = static_cast<size_t>(index);
        hot_[i].pending = cold_[i].Pending();
    }

    /// Moves every ball by `dt` seconds; see the file comment.
    void Step(PhysicsModule& module, float dt);

    /// First time in [0, maxTime] at which a circle of radius `r` at `p` moving with `w` touches
    /// `shape` (held still), moving into it. A circle already touching or overlapping and
    /// moving away is no hit.
    static bool Sweep(const SweepShape& shape, b2Vec2 p, b2Vec2 w, float r, float maxTime,
                      SweepHit& hit);
    /// The velocity after a ball moving with `v` meets a surface with normal `n` (toward the
    /// ball) that moves with `u`: mirrored about the normal, keeping the speed, unless the
    /// surface is catching up with the ball; then it bounces as off a moving wall.
    static b2Vec2 Bounce(b2Vec2 v, b2Vec2 n, b2Vec2 u) {
        const b2Vec2 mirrored = v - (2.0f * b2Dot(v, n)) * n;
        if (b2Dot(mirrored - u, n) > 0.0f) return mirrored;
        return v - (2.0f * b2Dot(v - u, n)) * n;
    }
    /// Signed distance from `p` to the shape's surface (negative inside) and the normal there.
    static float Distance(const SweepShape& shape, b2Vec2 p, b2Vec2& normal);

    /// Whether a step takes its shortcuts (on by default): the free-flight shortcut and its
    /// packed pass, and leaving out of a ball's distance and sweep tests the shapes whose
    /// reach lies beyond it. Off, every ball takes the full path and measures every shape it
    /// gathered: the reference the tests compare the shortcuts with, bit for bit.
    bool shortcuts = true;
    /// Balls that took the free-flight shortcut (for tests and benchmarks).
    uint64_t freeFlights() const { return freeFlights_; }
    /// Steps in which a ball ran out of bounces (for tests and benchmarks).
    uint64_t cappedSteps() const { return cappedSteps_; }
    /// Balls pushed out of a collider that had moved into them.
    uint64_t pushOuts() const { return pushOuts_; }
    /// Balls moved out from between two colliders that squeezed them.
    uint64_t squeezes() const { return squeezes_; }

private:
    static constexpr float kCellSize = 0.75f;
    static constexpr float kMaxCells = 128.0f;  ///< per axis; larger fields get larger cells

    void BuildShapes(PhysicsModule& module, float dt);
    /// Readies the clearances of this step's grid (see Clearance).
    void BuildClearance();
    /// The clearance of half-cell (fx, fy) (half a grid cell on a side): how far its points
    /// lie at least from every shape's reach over the step, along x or along y (how a ball's
    /// box is tested against the shapes' boxes). Worked out once a step, when first asked.
    float Clearance(int fx, int fy);
    /// Marks in free_ the balls that cannot reach any shape this step, and gives every ball
    /// its cell.
    void FindFreeBalls(float dt);
    /// Moves the free balls straight on, as the full path would, in one packed pass.
    void FlyFreeBalls(float dt);
    void Gather(PhysicsModule& module, int layer, b2Vec2 centre, float reach);
    bool Overlaps(b2Vec2 c, float r, float dt) const;
    void MoveBall(PhysicsModule& module, size_t which, float dt);
    /// Moves the ball along `carry` for the step and gives it `velocity` afterwards.
    static void Land(SweptBallHot& hot, SweptBallCold& cold, b2Vec2 carry, b2Vec2 velocity,
                     float dt);
    void Report(PhysicsModule& module, const SweptBallCold& ball, const SweepShape& shape,
                b2Vec2 centre, b2Vec2 normal, float r);
    /// Tells the records of the balls from `from` to `to` (exclusive) their places.
    void Renumber(size_t from, size_t to);

    std::vector<SweptBallHot> hot_;
    std::vector<SweptBallCold> cold_;
    std::vector<uint32_t> keepers_;
    std::vector<uint32_t> free_;         ///< this step: all ones for a ball in free flight, else 0
    std::vector<float> clear_;           ///< each half-cell's clearance (see Clearance)
    std::vector<uint32_t> clearStamps_;  ///< the step each clearance was worked out in
    uint32_t clearStamp_ = 0;
    float clearMargin_ = 0.0f;
    std::vector<SweepShape> shapes_;  ///< this step's colliders
    std::vector<b2AABB> boxes_;       ///< each one's reach over the step
    std::vector<int> candidates_;     ///< the current ball's shapes
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    std::vector<int> cellStart_, cellFill_, cellItems_;
    b2Vec2 origin_{0, 0};
    float cell_ = kCellSize;
    int nx_ = 0, ny_ = 0;
    uint64_t freeFlights_ = 0;
    uint64_t cappedSteps_ = 0;
    uint64_t pushOuts_ = 0;
    uint64_t squeezes_ = 0;
};

}  // namespace engine
