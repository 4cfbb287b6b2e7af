// KeptSpeed: a speed that many bodies keep (a launcher's balls). Before each physics step
// moves them, the physics module sets every member's velocity to its own direction times
// Speed(), in one pass over the balls' packed array rather than a call per ball:
//
//   class BallSpeed : public KeptSpeed {
//       float Speed() override { return run.ballSpeed; }
//       void Odd(Rigidbody2D& body, Vector2& v) override { /* turn it, or retire it */ }
//   };
//   rb->SetKeptSpeed(&ballSpeed, this);  // nullptr: the body keeps no speed
//
// The kept velocity is what Vector2::Normalized() * Speed() gives. A member whose kept
// velocity is zero or whose direction is exactly along the x axis (its Normalized() x is 1
// or -1) is handed to Odd() first, which may change that velocity before it is set; the odd
// members of a step are handed over in the order of the components that registered them
// (the order of the scene's passes), so that what Odd() does (a random turn) comes in the
// same order as it would from their FixedUpdate. A keeper outlives the bodies it keeps.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Rigidbody2D;

class KeptSpeed {
public:
    virtual ~KeptSpeed() = default;
    /// The speed to keep in this step (asked once a step while the keeper has members).
    virtual float Speed() = 0;
    /// A member whose kept velocity `v` is zero or exactly along x: may change `v`.
    virtual void Odd(Rigidbody2D& body, Vector2& v) = 0;
};

}  // namespace engine
