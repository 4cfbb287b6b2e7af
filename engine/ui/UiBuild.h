// UiBuild: UI objects made in code for the engine's own overlays (the purchase question, the
// notices), in the look of the game's panels. Every object sits on the "TopUI" layer, so
// that presses on it never reach the aiming.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Image;
class Scene;
class Text;
class Transform;

namespace ui_build {

/// "#RRGGBB" or "#RRGGBBAA".
Color Hex(const char* hex);
/// An object with a rect under `parent`: anchors, anchored position and size delta.
GameObject* RectObject(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                       Vector2 anchorMax, Vector2 pos, Vector2 size);
/// An object stretched over its parent, moved by `pos` and grown by `inset` (negative: in).
GameObject* Stretch(Scene& scene, const std::string& name, Transform* parent, Vector2 pos = {},
                    Vector2 inset = {});
/// A tinted image; with a sprite, drawn sliced with `border` units kept at each edge.
Image* AddImage(GameObject* go, const char* color, const char* sprite = "", float border = 0,
                bool raycast = false);
/// A label that takes no presses; it wraps at its rect's width and shrinks to fit its height.
Text* AddText(GameObject* go, const std::string& text, int size, const char* color, bool bold);

}  // namespace ui_build
}  // namespace engine
