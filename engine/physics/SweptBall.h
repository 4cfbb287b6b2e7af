// SweptBall: the record of one ball that the BallIntegrator moves (a fast frictionless circle
// without a Box2D body), as the integrator keeps it in play and as the physics module keeps it
// while it is out of play. Only Box2D's vector type is needed here, not the world.
#pragma once

#include <box2d/b2_math.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
struct PhysicsBody;

/// One swept ball: what the integrator moves, and what a ball keeps while it is out of play.
struct SweptBall {
    b2Vec2 position{0, 0};  ///< the centre of its circle, the object's origin
    b2Vec2 velocity{0, 0};
    b2Vec2 force{0, 0};            ///< added since the last step, applied in the next one
    float angle = 0.0f;            ///< radians
    float angularVelocity = 0.0f;  ///< radians per second
    float radius = 0.0f;
    float invMass = 1.0f;
    int layer = 0;
    bool turned = false;      ///< its angle changed since it was last written to the transform
    uint64_t touchingId = 0;  ///< the collider it still touches (0: none)
    Vector2 lastPosition{};   ///< its transform's world pose when last written or read
    float lastRotation = 0.0f;
    size_t order = 0;  ///< its record's place in the module's order of bodies
    PhysicsBody* rec = nullptr;
    Collider* collider = nullptr;
    GameObject* owner = nullptr;
};

}  // namespace engine
