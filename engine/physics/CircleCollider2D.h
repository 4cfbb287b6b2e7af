// CircleCollider2D: a circle in its object's local space; the larger of the two scale axes
// scales the radius.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CircleCollider2D : public Collider {
    BS_COMPONENT(CircleCollider2D)
public:
    /// Reads "radius" besides the shared collider fields.
    void Configure(const ConfigFields& fields) override;

    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// The radius of the circle at `scale` when it is centred on its object and large enough to
    /// be made, otherwise 0: the circle a swept ball moves as.
    float CentredRadius(Vector2 scale) const;

protected:
    std::unique_ptr<b2Shape> MakeShape(Vector2 scale, const b2Transform& toBody) const override;

private:
    float ScaledRadius(Vector2 scale) const;
    float radius_ = 0.5f;
};

}  // namespace engine
