// BallCtr: one pooled ball. Holds the run's ball speed on every physics step (through the
// physics module's speed keeping, which does every ball in one pass), breaks exactly
// horizontal flight, damages and squeezes the blocks it touches, scores, and returns to the
// pool at the recycle border.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody2D;
}
class BatteryCtr;

class BallCtr : public engine::Component {
    BS_COMPONENT(BallCtr)
public:
    BallCtr() = default;
    BallCtr(const BallCtr&) = default;

    engine::Ref<engine::Rigidbody2D> rigi;  ///< the ball's own body
    engine::Vector3 v1{};                   ///< a block's normal scale (stepX, stepX, 0)
    std::string poolName = "BallPool";      ///< the pool the ball returns to
    engine::Ref<BatteryCtr> _batteryCtr;    ///< the launcher (tag "SendPos"), for Near

    static constexpr float kSqueeze = 0.9f;
    static constexpr float kSqueezeSeconds = 0.03f;

    /// Shows ball skin `serial` ("UI/ball" + serial).
    void SetSprite(int serial);
    /// The damage multiplier: RoundToInt(ballSpeed x 0.01 x 100 x ballCount / Near()), at
    /// least 1 (halves round to even).
    int FireOffset();
    /// `v` turned clockwise by `angle` degrees.
    static engine::Vector2 RotationMatrix(engine::Vector2 v, float angle);
    /// The multiplier for given values (single precision, left to right, halves to even).
    static int FireOffsetFor(float ballSpeed, int maxShootBallCount, float near);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    friend class BallSpeed;
    /// What the ball's FixedUpdate did with the kept velocity `v` that the speed keeping
    /// found zero or exactly horizontal: a horizontal one is turned by 1 to 9 degrees, and a
    /// ball left without motion is retired.
    void OnOddVelocity(engine::Vector2& v);
    /// Squeezes the block to `scale` x 0.9, then lowers its count and scales it back.
    void Squeeze(engine::GameObject* block, engine::Vector2 scale, int damage);
};
