// ArrowLine: the aim preview. Casts the aim through the surfaces on layer 11, reflects it
// once, and draws two dotted segments: muzzle to first hit, and the bounced path from there.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/MonoSingleton.h"

namespace engine {
class SpriteRenderer;
}

class ArrowLine : public MonoSingleton<ArrowLine> {
    BS_COMPONENT(ArrowLine)
public:
    ArrowLine() = default;
    ArrowLine(const ArrowLine& o)
        : MonoSingleton<ArrowLine>(o), circleRadius(o.circleRadius), maxTrack(o.maxTrack) {}

    engine::Ref<engine::SpriteRenderer> _lineSprite;          ///< child "arrow_sprite"
    engine::Ref<engine::SpriteRenderer> _refractionRenderer;  ///< child "refraction_sprite"
    float circleRadius = 0.08f;  ///< the ball radius the preview assumes
    int maxTrack = 2;            ///< rays cast per drawing (at least 2)

    static constexpr int kReflectMask = 1 << 11;
    static constexpr float kRayLength = 100.0f;
    static constexpr float kLineFactor = 5.0f;        ///< world distance to line sprite units
    static constexpr float kRefractionFactor = 3.0f;  ///< world distance to refraction units

    /// Draws the path for the aim bearing `angle` (degrees, 90 = up) from the preview's
    /// world position. `height` and `rate` are not used.
    void ShowMySelf(float angle, float height = 0.0f, float rate = 0.0f);
    /// Activates the preview, levels it and forgets both segments (it then draws nothing).
    void DoDestroy();
    /// Where the centre of a ball touching a surface with normal `n` lies, relative to the
    /// hit point (plus a margin of 0.01 on each axis; a zero component counts as positive).
    static engine::Vector2 BallCentreOffset(float radius, engine::Vector2 n);

    void Configure(const engine::ConfigFields& fields) override;
    void Start() override;
};
