// RaycastHit2D: what a 2D ray or circle cast found; false when it found nothing.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider* collider = nullptr;      ///< the collider hit; nullptr for no hit
    Rigidbody2D* rigidbody = nullptr;  ///< its Rigidbody2D, if any
    Transform* transform = nullptr;    ///< the hit collider's transform
    Vector2 point{};                   ///< where the ray met the surface (world)
    Vector2 normal{};                  ///< the surface normal there, unit length, facing the ray
    float distance = 0.0f;             ///< how far the ray (or the circle's centre) went
    float fraction = 0.0f;             ///< distance / the cast's length
    Vector2 centroid{};                ///< a circle cast: the circle's centre at the hit
    float time = 0.0f;                 ///< a circle cast with a speed: seconds until the hit

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
