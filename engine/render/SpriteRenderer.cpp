// SpriteRenderer's sizes and configured fields.
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Config.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprites.h"

namespace engine {

// Turns the configured fields into the rectangle to draw: LocalRect takes its size from DrawSize,
// which falls back on NativeSize, which looks the picture up through Sprites.
BS_REGISTER_COMPONENT(SpriteRenderer);

Vector2 SpriteRenderer::NativeSize() const {
    const SpriteImage* img = Sprites::Get(sprite);
    // A zero size here means unknown; DrawSize turns it into 1 x 1.
    if (!img || pixelsPerUnit <= 0.0f) return {};
    return img->size() / pixelsPerUnit;
}

Vector2 SpriteRenderer::DrawSize() const {
    // One non-zero component is enough to bypass the native size, so [2, 0] stays 2 wide and 0
    // high.
    if (size.x != 0.0f || size.y != 0.0f) return size;
    Vector2 n = NativeSize();
    return (n.x == 0.0f && n.y == 0.0f) ? Vector2{1, 1} : n;
}

void SpriteRenderer::LocalRect(float& xMin, float& yMin, float& width, float& height) const {
    Vector2 s = DrawSize();
    width = s.x;
    height = s.y;
    // A 2 x 1 rectangle with pivot [0.5, 0.5] starts at (-1, -0.5), which puts the pivot on the
    // local origin.
    xMin = -pivot.x * width;
    yMin = -pivot.y * height;
}

void SpriteRenderer::Configure(const ConfigFields& fields) {
    fields.Get("sprite", sprite);
    fields.Get("color", color);
    fields.Get("size", size);
    fields.Get("pivot", pivot);
    fields.Get("tileSize", tileSize);
    fields.Get("pixelsPerUnit", pixelsPerUnit);
    fields.Get("sortingOrder", sortingOrder);
    fields.Get("flipX", flipX);
    fields.Get("flipY", flipY);
    // Without the key the current mode stays.
    if (fields.Has("drawMode")) {
        std::string mode;
        fields.Get("drawMode", mode);
        if (mode == "simple")
            drawMode = SpriteDrawMode::Simple;
        else if (mode == "tiled")
            drawMode = SpriteDrawMode::Tiled;
        else
            fields.Fail("drawMode", "expected \"simple\" or \"tiled\"");
    }
    if (pixelsPerUnit <= 0.0f) fields.Fail("pixelsPerUnit", "must be greater than 0");
}

}  // namespace engine
