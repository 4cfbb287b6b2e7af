// SpriteRenderer: draws a picture in the world at its object's transform.
//
// Prefab fields: {"sprite": "UI/ball0", "color": "#RRGGBB" | [r,g,b,a], "size": [w, h] (world
// units; omitted or [0,0]: the native size, sprite pixels / pixelsPerUnit), "pivot": [0.5, 0.5],
// "drawMode": "simple" | "tiled", "tileSize": [w, h] (tiled only; default the native size),
// "pixelsPerUnit": 100, "sortingOrder": 0, "flipX": false, "flipY": false}.
//
// Tiled mode repeats the picture along `size` from the rectangle's bottom-left corner, cutting
// the last row and column, instead of stretching it (the aim preview's dotted lines).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class SpriteDrawMode { Simple, Tiled };

class SpriteRenderer : public Component {
    BS_COMPONENT(SpriteRenderer)
public:
    std::string sprite;  ///< resource path of the picture ("" draws a plain rectangle)
    Color color = Color::white();
    Vector2 size{};             ///< world units in local space; zero means native size
    Vector2 pivot{0.5f, 0.5f};  ///< the point of the rectangle at the object's origin
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 tileSize{};  ///< one repetition in tiled mode; zero means native size
    float pixelsPerUnit = 100.0f;
    int sortingOrder = 0;  ///< higher draws later (on top); ties keep scene order
    bool flipX = false;
    bool flipY = false;

    /// The drawn size in local units: `size`, or the native size when `size` is zero.
    Vector2 DrawSize() const;
    /// The picture's native size in world units (zero when it has no picture).
    Vector2 NativeSize() const;
    /// The drawn rectangle in local space: x min, y min, width, height.
    void LocalRect(float& xMin, float& yMin, float& width, float& height) const;

    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine
