// ArrowLine: the sweeps of the ball's circle, the reflection and the placement of the two
// dotted segments.
#include "shooting/ArrowLine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameMain.h"

using engine::SpriteRenderer;
using engine::Vector2;

// Turns an aim bearing into two placed and sized dotted sprites. Start finds the sprites among the
// children by name and resets them. ShowMySelf then runs a chain of circle sweeps, each starting
// where the last one touched, and records the first two in _path and in centres, from which the
// sprites are laid out. Once DoDestroy has dropped the sprite references, ShowMySelf only turns
// the object and returns before sweeping, so _path keeps its last result.
BS_REGISTER_COMPONENT(ArrowLine);

void ArrowLine::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

namespace {
// Tiled mode repeats the dots when ShowMySelf lengthens the sprite through its size, instead of
// stretching them.
void ResetSegment(SpriteRenderer* sr) {
    sr->drawMode = engine::SpriteDrawMode::Tiled;
    sr->transform().SetLocalPosition(Vector2{});
    sr->transform().SetLocalRotation(0.0f);
}
}  // namespace

void ArrowLine::Start() {
    transform().SetLocalRotation(0.0f);
    for (SpriteRenderer* sr : gameObject()->GetComponentsInChildren<SpriteRenderer>(true)) {
        if (sr->gameObject()->name == "arrow_sprite") _lineSprite = sr;
        if (sr->gameObject()->name == "refraction_sprite") _refractionRenderer = sr;
    }
    if (_lineSprite)
        ResetSegment(_lineSprite.get());
    else
        engine::Log::Info(" ArrowLine 缺少线的精灵");
    if (!_refractionRenderer) {
        engine::Log::Info(" ArrowLine 缺少反射线的精灵");
        return;
    }
    ResetSegment(_refractionRenderer.get());
}

void ArrowLine::ShowMySelf(float angle, float /*height*/, float /*rate*/) {
    // The launcher may call this in the very frame it first activates the preview.
    EnsureStarted();
    // The line sprite runs along its local up axis, so a bearing of 90 needs no rotation and a
    // bearing of 0 needs -90.
    transform().SetRotation(angle - 90.0f);
    SpriteRenderer* line = _lineSprite.get();
    SpriteRenderer* refraction = _refractionRenderer.get();
    if (!line || !refraction) return;

    // The ball's centre leaves the muzzle (plus its collider's offset) at the run's ball
    // speed, which is how far the moving blocks get before it arrives.
    const Vector2 muzzle = transform().position() + circleOffset;
    const float speed = std::max(GameMain::Instance()->ballSpeed, 0.0f);
    float rad = angle * engine::kDeg2Rad;
    Vector2 direction{std::cos(rad), std::sin(rad)};
    Vector2 origin = muzzle;
    float elapsed = 0.0f;
    // Both start at the muzzle, so an aim that meets nothing gives the line a length of 0.
    Vector2 centres[2] = {muzzle, muzzle};
    _path = Path{};
    for (int i = 0; i < std::max(maxTrack, 2); ++i) {
        engine::RaycastHit2D hit = engine::Physics2D::CircleCast(
            origin, circleRadius, direction, kRayLength, kReflectMask, speed, elapsed);
        if (!hit) break;
        const Vector2 reflected = Vector2::Reflect(direction, hit.normal);
        if (i == 0) {
            _path.hit = true;
            _path.centre = hit.centroid;
            _path.point = hit.point;
            _path.bounce = reflected;
        } else if (i == 1) {
            _path.bounceHit = true;
            _path.next = hit.centroid;
        }
        if (i < 2) centres[i] = hit.centroid;
        origin = hit.centroid;
        direction = reflected;
        // The next sweep starts at the time of this touch, so moving blocks are met where they
        // will be by then.
        elapsed += hit.time;
    }
    refraction->SetEnabled(_path.bounceHit);

    // Only the length changes and the width is kept: 2 world units give a line length of 10 and a
    // refraction length of 6.
    line->size = {line->DrawSize().x, kLineFactor * Vector2::Distance(centres[0], muzzle)};
    refraction->size = {line->DrawSize().x,
                        kRefractionFactor * Vector2::Distance(centres[0], centres[1])};
    refraction->transform().SetPosition(centres[0]);
    const float dx = centres[1].x - centres[0].x, dy = centres[1].y - centres[0].y;
    // Coinciding centres have no direction; 90 then leaves the segment unrotated.
    const float a = (dx == 0.0f && dy == 0.0f) ? 90.0f : std::atan2(dy, dx) * 57.29578f;
    refraction->transform().SetRotation(a - 90.0f);
}

void ArrowLine::DoDestroy() {
    gameObject()->SetActive(true);
    transform().SetRotation(0.0f);
    _lineSprite.reset();
    _refractionRenderer.reset();
}
