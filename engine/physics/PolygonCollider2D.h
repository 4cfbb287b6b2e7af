// PolygonCollider2D: a convex polygon of 3 to 8 points in its object's local space (hexagon
// blocks). Points that do not form a convex outline are replaced by their convex hull.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class PolygonCollider2D : public Collider {
    BS_COMPONENT(PolygonCollider2D)
public:
    /// Reads "points" ([[x, y], ...]) besides the shared collider fields.
    void Configure(const ConfigFields& fields) override;

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);

    /// A regular hexagon with corners at (±circumradius, 0): the default fills a block
    /// template of size 1 across its corners.
    static std::vector<Vector2> Hexagon(float circumradius = 0.5f);

protected:
    std::unique_ptr<b2Shape> MakeShape(Vector2 scale, const b2Transform& toBody) const override;

private:
    std::vector<Vector2> points_ = Hexagon();
};

}  // namespace engine
