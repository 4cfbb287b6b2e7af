// Graphic: the base of UI elements that draw (Image, Text): a colour with alpha and whether
// the element takes part in the pointer hit test.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic : public Component {
public:
    Color color() const { return color_; }
    virtual void SetColor(Color c) { color_ = c; }
    /// Whether the hit test sees this element.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    Color color_{};
    bool raycastTarget_ = true;
};

}  // namespace engine
