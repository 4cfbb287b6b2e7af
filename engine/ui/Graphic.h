// Graphic: the base of UI elements that draw (Image, Text): a colour with alpha and whether
// the element takes part in the pointer hit test. A disabled graphic neither draws nor is hit.
//
// Prefab fields shared by every graphic: {"color": "#RRGGBB" | "#RRGGBBAA" | [r,g,b,a] (0..1),
// "raycastTarget": true}.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }
    /// Whether the hit test sees this element.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    /// Sets only the alpha of the colour (fades).
    void SetAlpha(float a) {
        Color c = color_;
        c.a = a;
        SetColor(c);
    }

    /// The nearest Canvas at or above this object, or nullptr for UI carried by a world object.
    Canvas* canvas() const;
    /// True when `worldPoint` lies inside this element's rect.
    bool ContainsWorldPoint(Vector2 worldPoint) const;

    void Configure(const ConfigFields& fields) override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    Color color_{};
    bool raycastTarget_ = true;
};

}  // namespace engine
