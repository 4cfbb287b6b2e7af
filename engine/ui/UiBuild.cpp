// Making the engine's overlay widgets: rect objects on the "TopUI" layer, images, labels.
#include "engine/ui/UiBuild.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layers.h"
#include "engine/ui/Text.h"

namespace engine::ui_build {

Color Hex(const char* hex) {
    Color c;
    Color::FromHex(hex, c);
    return c;
}

GameObject* RectObject(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                       Vector2 anchorMax, Vector2 pos, Vector2 size) {
    GameObject* go = scene.CreateObject(name, parent);
    go->layer = LayerNames::kTopUI;  // blocks aiming like the game's top UI
    RectData& r = go->transform().MakeRect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return go;
}

GameObject* Stretch(Scene& scene, const std::string& name, Transform* parent, Vector2 pos,
                    Vector2 inset) {
    return RectObject(scene, name, parent, {0, 0}, {1, 1}, pos, inset);
}

Image* AddImage(GameObject* go, const char* color, const char* sprite, float border, bool raycast) {
    auto* img = go->AddComponent<Image>();
    img->SetColor(Hex(color));
    img->SetRaycastTarget(raycast);
    if (*sprite) {
        img->sprite = sprite;
        img->type = ImageType::Sliced;
        for (float& b : img->border) b = border;
    }
    return img;
}

Text* AddText(GameObject* go, const std::string& text, int size, const char* color, bool bold) {
    auto* t = go->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetBold(bold);
    t->SetColor(Hex(color));
    t->SetRaycastTarget(false);
    // Longer words (another language, a long product name) wrap, and shrink if they must.
    t->wrap = true;
    t->autoShrink = true;
    return t;
}

}  // namespace engine::ui_build
