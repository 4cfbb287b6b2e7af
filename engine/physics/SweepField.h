// SweepField: a copy of the world's solid surfaces as the ball integrator meets them, for
// following where a ball would go without stepping the world (a player's look-ahead).
//
//   SweepField field;
//   field.Capture(*PhysicsModule::Current(), ballLayer, {0, -0.3f});
//   field.Trace(muzzle, velocity, 0.08f, 3.0f, 64, [&](const SweepField::Contact& c) {
//       return field.collider(c.surface)->gameObject()->tag != "RecycleBorder";
//   });
//
// The copy holds each surface at the pose it had when captured; surfaces of moving
// (kinematic) bodies are taken to move on with one common `drift` velocity during a trace.
// Bounces are those of BallIntegrator: the same time-of-impact sweep, the velocity mirrored
// about the contact normal (or off a surface that catches up with the ball as off a moving
// wall). Surfaces can be left out of later traces (a block that would break). The copy
// holds raw collider pointers: use it before the next frame changes the scene.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsAssert.h"

namespace engine {

class Collider;
class PhysicsModule;

class SweepField {
public:
    /// One touch of a traced ball.
    struct Contact {
        int surface = -1;   ///< index of the surface touched
        float time = 0.0f;  ///< seconds from the start of the trace
        Vector2 point{};    ///< the ball's centre at the touch
        Vector2 normal{};   ///< the surface normal there, toward the ball
    };
    /// Called for every touch in time order; returning false ends the trace at that touch.
    using ContactFn = std::function<bool(const Contact&)>;

    /// Copies every enabled, solid collider of static and kinematic bodies that a ball on
    /// `ballLayer` meets, at its current pose. Dynamic bodies (other balls) are left out.
    void Capture(PhysicsModule& module, int ballLayer, Vector2 drift);

    int size() const { return static_cast<int>(surfaces_.size()); }
    Collider* collider(int surface) const { return at(surface).collider; }
    /// The surface's centre at capture (a circle's centre, a polygon's centroid).
    Vector2 centre(int surface) const;
    /// Leaves the surface out of later traces (or puts it back).
    void SetRemoved(int surface, bool removed) { at(surface).removed = removed; }
    bool removed(int surface) const { return at(surface).removed; }
    /// Puts every removed surface back.
    void RestoreAll();

    /// Follows a ball of radius `radius` from `from` with velocity `velocity` for at most
    /// `maxTime` seconds or `maxContacts` touches; calls `onContact` for each touch. Returns
    /// the time followed (less than `maxTime` when a contact ended the trace or the touches
    /// ran out).
    float Trace(Vector2 from, Vector2 velocity, float radius, float maxTime, int maxContacts,
                const ContactFn& onContact) const;

private:
    struct Surface {
        SweepShape shape;
        b2AABB box;  ///< at capture, pushed out by the shape's rounding
        bool moving = false;
        bool removed = false;
        Collider* collider = nullptr;
    };
    /// How far a trace looks ahead at once: long enough to pass the field in a few steps,
    /// short enough that the bounding-box test leaves out most surfaces.
    static constexpr float kChunkSeconds = 0.2f;

    /// The surface numbered `surface`, which must be one of this capture's.
    const Surface& at(int surface) const {
        BS_PHYSICS_ASSERT(surface >= 0 && surface < size(), "a surface of this capture");
        return surfaces_[static_cast<size_t>(surface)];
    }
    Surface& at(int surface) {
        BS_PHYSICS_ASSERT(surface >= 0 && surface < size(), "a surface of this capture");
        return surfaces_[static_cast<size_t>(surface)];
    }

    std::vector<Surface> surfaces_;
    b2Vec2 drift_{0, 0};
};

}  // namespace engine
