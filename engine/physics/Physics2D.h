// Physics2D: the game's view of the current runtime's physics: ray casts, point queries,
// gravity and the layer collision matrix. Every call goes to the PhysicsModule of the
// current Runtime; without one, queries find nothing and an error is logged once.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider;

class Physics2D {
public:
    static constexpr int kAllLayers = ~0;
    static constexpr int kLayerCount = 32;

    /// The closest non-trigger collider on a layer of `layerMask` (bit n = layer n) along the
    /// ray from `origin` in `direction` (any length; a zero direction finds nothing), up to
    /// `distance` world units. A ray that starts inside a collider does not hit that one.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = kAllLayers);
    /// The first non-trigger collider on a layer of `layerMask` that a circle of `radius`
    /// meets when its centre moves from `origin` along `direction`, up to `distance`: the
    /// circle's centre then (centroid), where it touches (point) and the surface normal there.
    /// The same sweep that moves the balls, so a ball's path and its first bounce are where
    /// this finds them. With `speed` > 0 the circle travels at that speed, leaving `origin`
    /// `after` seconds from now, and meets kinematic colliders where their velocity will have
    /// carried them by then (and `time` tells when); otherwise the world is taken as it
    /// stands. A circle that starts touching a collider and moves away does not hit it.
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction,
                                   float distance = std::numeric_limits<float>::infinity(),
                                   int layerMask = kAllLayers, float speed = 0.0f,
                                   float after = 0.0f);
    /// A non-trigger collider on a layer of `layerMask` that contains `point`, or nullptr.
    static Collider* OverlapPoint(Vector2 point, int layerMask = kAllLayers);

    /// Whether colliders on layers `a` and `b` meet (true unless ignored). Layers are 0..31.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// The layers that `layer` meets, as a mask.
    static uint32_t GetLayerCollisionMask(int layer);

    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);
};

}  // namespace engine
