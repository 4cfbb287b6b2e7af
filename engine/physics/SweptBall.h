// SweptBall: the record of one ball that the BallIntegrator moves (a fast frictionless circle
// without a Box2D body), as the integrator keeps it in play and as the physics module keeps it
// while it is out of play. Only Box2D's vector type is needed here, not the world.
//
// The record is split by how often the step touches it: SweptBallHot is read and written for
// every ball in every step and lies in one packed array; SweptBallCold is reached only for
// the balls that meet something, turn, carry a force, or have their transforms synced.
#pragma once

#include <box2d/b2_math.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
struct PhysicsBody;

/// What every step reads and writes of a ball in play, together (32 bytes).
struct SweptBallHot {
    /// Bits of `pending`: what sends the ball down the full path even in free flight.
    static constexpr uint32_t kForce = 1;     ///< a force waits for the next step
    static constexpr uint32_t kTurn = 2;      ///< it has an angular velocity
    static constexpr uint32_t kTouching = 4;  ///< it still touches its last collider
    static constexpr uint32_t kOddMass = 8;   ///< its inverse mass is not a finite number

    b2Vec2 position{0, 0};  ///< the centre of its circle, the object's origin
    b2Vec2 velocity{0, 0};
    float radius = 0.0f;
    int layer = 0;
    int cell = -1;         ///< its half-cell in the grid of the last step (-1: none)
    uint32_t pending = 0;  ///< kForce | kTurn | kTouching | kOddMass, from its cold record
};

/// The rest of a ball's record.
struct SweptBallCold {
    b2Vec2 force{0, 0};            ///< added since the last step, applied in the next one
    float angle = 0.0f;            ///< radians
    float angularVelocity = 0.0f;  ///< radians per second
    float invMass = 1.0f;
    bool turned = false;      ///< its angle changed since it was last written to the transform
    uint64_t touchingId = 0;  ///< the collider it still touches (0: none)
    Vector2 lastPosition{};   ///< its transform's world pose when last written or read
    float lastRotation = 0.0f;
    size_t order = 0;  ///< its record's place in the module's order of bodies
    PhysicsBody* rec = nullptr;
    Collider* collider = nullptr;
    GameObject* owner = nullptr;

    /// The `pending` bits of SweptBallHot that this record calls for.
    uint32_t Pending() const {
        uint32_t bits = 0;
        if (force.x != 0.0f || force.y != 0.0f)
            bits = static_cast<uint32_t>(bits | SweptBallHot::kForce);
        if (angularVelocity != 0.0f) bits = static_cast<uint32_t>(bits | SweptBallHot::kTurn);
        if (touchingId != 0) bits = static_cast<uint32_t>(bits | SweptBallHot::kTouching);
        if (!(invMass >= 0.0f && invMass <= 3.0e38f))
            bits = static_cast<uint32_t>(bits | SweptBallHot::kOddMass);
        return bits;
    }
};

/// One swept ball's whole record: what the integrator moves, and what a ball keeps while it
/// is out of play.
struct SweptBall {
    SweptBallHot hot;
    SweptBallCold cold;
    uint32_t keeper = 0;  ///< the number of the KeptSpeed that keeps its speed (0: none)
};

}  // namespace engine
