// ArrowLine: the aim preview. Sweeps the ball's own circle along the aim through the surfaces
// on layer 11, reflects it once, and draws two dotted segments along the path of the ball's
// centre: muzzle to where it first touches, and the bounced path from there to the next
// touch. The sweep is the one that moves the balls, at the run's ball speed, so the preview's
// first touch and bounce are where a real ball's are: at gaps narrower than a ball, at
// corners and against blocks that move while the ball flies.
#pragma once

#include "engine/core/Fields.h"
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
    /// A copy keeps the configured fields; the segments are found again by Start.
    ArrowLine(const ArrowLine& o) : MonoSingleton<ArrowLine>(o) { engine::CopyFields(o, *this); }

    engine::Ref<engine::SpriteRenderer> _lineSprite;          ///< child "arrow_sprite"
    engine::Ref<engine::SpriteRenderer> _refractionRenderer;  ///< child "refraction_sprite"
    float circleRadius = 0.08f;    ///< the ball's radius (the launcher sets its ball's)
    engine::Vector2 circleOffset;  ///< the ball collider's offset from the ball's position
    int maxTrack = 2;              ///< sweeps per drawing (at least 2)

    /// The configured fields (Fields.h).
    template <class F>
    static void Fields(F&& field) {
        field("circleRadius", &ArrowLine::circleRadius);
        field("circleOffset", &ArrowLine::circleOffset);
        field("maxTrack", &ArrowLine::maxTrack);
    }

    static constexpr int kReflectMask = 1 << 11;
    static constexpr float kRayLength = 100.0f;
    static constexpr float kLineFactor = 5.0f;        ///< world distance to line sprite units
    static constexpr float kRefractionFactor = 3.0f;  ///< world distance to refraction units

    /// The path the last drawing found, for the launcher's tests and tools.
    struct Path {
        bool hit = false;        ///< the aim meets a surface within kRayLength
        engine::Vector2 centre;  ///< the ball's centre where it first touches
        engine::Vector2 point;   ///< where it touches the surface
        engine::Vector2 bounce;  ///< its direction after the bounce (unit)
        bool bounceHit = false;  ///< the bounced path meets a surface
        engine::Vector2 next;    ///< the ball's centre where it touches next
    };

    /// Draws the path for the aim bearing `angle` (degrees, 90 = up) from the preview's
    /// world position (the muzzle). `height` and `rate` are not used.
    void ShowMySelf(float angle, float height = 0.0f, float rate = 0.0f);
    /// Activates the preview, levels it and forgets both segments (it then draws nothing).
    void DoDestroy();
    const Path& path() const { return _path; }

    void Configure(const engine::ConfigFields& fields) override;
    void Start() override;

private:
    Path _path;
};
