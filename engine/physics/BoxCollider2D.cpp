// BoxCollider2D: its prefab field and its Box2D shape.
#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/B2Convert.h"

namespace engine {

// Keeps a width and height in local units and turns them into a Box2D polygon in body space when
// MakeShape is called, so a setter only stores its value and marks the collider changed.
BS_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::Configure(const ConfigFields& fields) {
    Collider::Configure(fields);
    fields.Get("size", size_);
}

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    MarkChanged();
}

std::unique_ptr<b2Shape> BoxCollider2D::MakeShape(Vector2 scale, const b2Transform& toBody) const {
    // A mirrored scale still gives a positive half extent: width 2 at scale -1.5 gives 1.5.
    float hx = std::fabs(size_.x * scale.x) * 0.5f;
    float hy = std::fabs(size_.y * scale.y) * 0.5f;
    // Negated so that a NaN extent is refused too.
    if (!(hx > b2_linearSlop) || !(hy > b2_linearSlop)) {
        Log::Warning("BoxCollider2D on " + gameObject()->name + ": size too small, no collider");
        return nullptr;
    }
    auto box = std::make_unique<b2PolygonShape>();
    // The offset is scaled before toBody turns and moves it.
    b2Vec2 centre = b2Mul(toBody, b2Vec2(offset().x * scale.x, offset().y * scale.y));
    box->SetAsBox(hx, hy, centre, toBody.q.GetAngle());
    return box;
}

}  // namespace engine
