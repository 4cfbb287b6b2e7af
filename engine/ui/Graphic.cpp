// Graphic: shared fields, the owning canvas and the rect test.
#include "engine/ui/Graphic.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Finds a graphic's canvas by searching upwards and tests points in the object's own space;
// without a game object the answers are null and false.
Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

bool Graphic::ContainsWorldPoint(Vector2 worldPoint) const {
    if (!gameObject()) return false;
    const Transform& t = transform();
    if (!t.isRect()) return false;
    Vector2 local = t.InverseTransformPoint(worldPoint);
    float x, y, w, h;
    t.LocalRect(x, y, w, h);
    // Edges count as inside, so a point on a border shared by two rects hits both.
    return local.x >= x && local.x <= x + w && local.y >= y && local.y <= y + h;
}

void Graphic::Configure(const ConfigFields& fields) {
    fields.Get("color", color_);
    fields.Get("raycastTarget", raycastTarget_);
}

}  // namespace engine
