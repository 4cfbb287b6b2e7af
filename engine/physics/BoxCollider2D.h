// BoxCollider2D: an axis-aligned box in its object's local space (turned with the object).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider2D : public Collider {
    BS_COMPONENT(BoxCollider2D)
public:
    /// Reads "size" ([w, h]) besides the shared collider fields.
    void Configure(const ConfigFields& fields) override;

    /// Width and height in local units, multiplied by the object's scale.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

protected:
    std::unique_ptr<b2Shape> MakeShape(Vector2 scale, const b2Transform& toBody) const override;

private:
    Vector2 size_{1, 1};
};

}  // namespace engine
