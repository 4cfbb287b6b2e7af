// ArrowLine: ray casts, the reflection and the placement of the two dotted segments.
#include "shooting/ArrowLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"

using engine::SpriteRenderer;
using engine::Vector2;

BS_REGISTER_COMPONENT(ArrowLine);

void ArrowLine::Configure(const engine::ConfigFields& fields) {
    fields.Get("circleRadius", circleRadius);
    fields.Get("maxTrack", maxTrack);
}

namespace {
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

Vector2 ArrowLine::BallCentreOffset(float radius, Vector2 n) {
    auto margin = [](float c) { return c < 0.0f ? -0.01f : 0.01f; };
    return {radius * n.x + margin(n.x), radius * n.y + margin(n.y)};
}

void ArrowLine::ShowMySelf(float angle, float /*height*/, float /*rate*/) {
    // The launcher may call this in the very frame it first activates the preview.
    EnsureStarted();
    transform().SetRotation(angle - 90.0f);
    SpriteRenderer* line = _lineSprite.get();
    SpriteRenderer* refraction = _refractionRenderer.get();
    if (!line || !refraction) return;

    Vector2 origin = transform().position();
    const Vector2 muzzle = origin;
    float rad = angle * 0.017453292f;
    Vector2 direction{std::cos(rad), std::sin(rad)};
    std::vector<Vector2> points(static_cast<size_t>(std::max(maxTrack, 2)), Vector2{});
    for (int i = 0; i < std::max(maxTrack, 1); ++i) {
        engine::RaycastHit2D hit =
            engine::Physics2D::Raycast(origin, direction, kRayLength, kReflectMask);
        if (!hit) break;
        Vector2 reflected = Vector2::Reflect(direction, hit.normal);
        origin = hit.point + BallCentreOffset(circleRadius, hit.normal);
        direction = reflected;
        if (static_cast<size_t>(i) < points.size()) points[static_cast<size_t>(i)] = hit.point;
        refraction->SetEnabled(i >= 1);
    }

    line->size = {line->DrawSize().x, kLineFactor * Vector2::Distance(points[0], muzzle)};
    refraction->size = {
        line->DrawSize().x,
        kRefractionFactor * (Vector2::Distance(points[0], points[1]) - circleRadius)};
    refraction->transform().SetPosition(points[0]);
    float dx = points[1].x - points[0].x, dy = points[1].y - points[0].y;
    float a;
    if (dx != 0.0f)
        a = std::atan(dy / dx) * 57.29578f;
    else
        a = dy > 0.0f ? 90.0f : (dy < 0.0f ? -90.0f : 0.0f);  // straight up or down
    if (dx < 0.0f) a += 180.0f;
    refraction->transform().SetRotation(a - 90.0f);
}

void ArrowLine::DoDestroy() {
    gameObject()->SetActive(true);
    transform().SetRotation(0.0f);
    _lineSprite.reset();
    _refractionRenderer.reset();
}
