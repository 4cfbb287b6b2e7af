// CircleCollider2D: its prefab field and its Box2D shape.
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/B2Convert.h"

namespace engine {

// Builds a Box2D circle from a local radius and an offset. MakeShape and CentredRadius both take
// their size from ScaledRadius and apply the same b2_linearSlop limit, so a swept ball and a
// fixture agree on the radius.
BS_REGISTER_COMPONENT(CircleCollider2D);

void CircleCollider2D::Configure(const ConfigFields& fields) {
    Collider::Configure(fields);
    fields.Get("radius", radius_);
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
}

float CircleCollider2D::ScaledRadius(Vector2 scale) const {
    // A radius of 0.5 at scale (-3, 2) gives 1.5.
    return std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

float CircleCollider2D::CentredRadius(Vector2 scale) const {
    const float r = ScaledRadius(scale);
    // The scaled offset is tested, so an offset along an axis of zero scale still counts as
    // centred.
    const bool centred = offset().x * scale.x == 0.0f && offset().y * scale.y == 0.0f;
    return centred && r > b2_linearSlop ? r : 0.0f;
}

std::unique_ptr<b2Shape> CircleCollider2D::MakeShape(Vector2 scale,
                                                     const b2Transform& toBody) const {
    float r = ScaledRadius(scale);
    // Negated so that a NaN radius is refused as well.
    if (!(r > b2_linearSlop)) {
        Log::Warning("CircleCollider2D on " + gameObject()->name +
                     ": radius too small, no collider");
        return nullptr;
    }
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = r;
    circle->m_p = b2Mul(toBody, b2Vec2(offset().x * scale.x, offset().y * scale.y));
    return circle;
}

}  // namespace engine
