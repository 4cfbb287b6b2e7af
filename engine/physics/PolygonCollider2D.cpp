// PolygonCollider2D: its prefab field and its Box2D shape (the convex hull of its points).
#include "engine/physics/PolygonCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/B2Convert.h"

namespace engine {

BS_REGISTER_COMPONENT(PolygonCollider2D);

namespace {

float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Counter-clockwise convex hull (monotone chain), without collinear or repeated points.
/// Box2D asserts on outlines it cannot hull, so the outline is checked here first.
std::vector<b2Vec2> ConvexHull(std::vector<b2Vec2> p) {
    std::sort(p.begin(), p.end(), [](const b2Vec2& a, const b2Vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (p.size() < 3) return {};
    std::vector<b2Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0.0f) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k > 0 ? k - 1 : 0);
    return h;
}

}  // namespace

void PolygonCollider2D::Configure(const ConfigFields& fields) {
    Collider::Configure(fields);
    fields.Get("points", points_);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    MarkChanged();
}

std::vector<Vector2> PolygonCollider2D::Hexagon(float circumradius) {
    std::vector<Vector2> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(Vector2{circumradius, 0.0f}.Rotated(60.0f * static_cast<float>(i)));
    return out;
}

std::unique_ptr<b2Shape> PolygonCollider2D::MakeShape(Vector2 scale,
                                                      const b2Transform& toBody) const {
    std::vector<b2Vec2> pts;
    for (const Vector2& p : points_)
        pts.push_back(
            b2Mul(toBody, b2Vec2((p.x + offset().x) * scale.x, (p.y + offset().y) * scale.y)));
    std::vector<b2Vec2> hull = ConvexHull(pts);
    // Box2D welds points closer than half a linear slop; keep well clear of that.
    bool ok = hull.size() >= 3 && hull.size() <= b2_maxPolygonVertices;
    for (size_t i = 0; ok && i < hull.size(); ++i)
        if (b2DistanceSquared(hull[i], hull[(i + 1) % hull.size()]) < b2_linearSlop * b2_linearSlop)
            ok = false;
    float area = 0.0f;
    for (size_t i = 1; ok && i + 1 < hull.size(); ++i) area += Cross(hull[0], hull[i], hull[i + 1]);
    if (!ok || !(area > 1e-6f)) {
        Log::Warning("PolygonCollider2D on " + gameObject()->name +
                     ": the points give no convex outline of 3 to 8 corners, no collider");
        return nullptr;
    }
    auto poly = std::make_unique<b2PolygonShape>();
    poly->Set(hull.data(), static_cast<int32>(hull.size()));
    return poly;
}

}  // namespace engine
