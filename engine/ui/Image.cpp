// Image: sprite, material, native size and configured fields.
#include "engine/ui/Image.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprites.h"

namespace engine {

// Registers Image and fills it from prefab fields, the shared Graphic ones first. Sizing to the
// sprite comes last because it looks the sprite up by the path read earlier.
BS_REGISTER_COMPONENT(Image);

bool Image::isGray() const {
    return material == kGrayMaterial;
}

void Image::SetNativeSize() {
    const SpriteImage* img = Sprites::Get(sprite);
    if (!img || !gameObject()) return;
    RectData* r = transform().rect();
    if (!r) return;
    // With a rect 300 wide and a sizeDelta of -20, span is 320; a sprite 100 wide then gets
    // sizeDelta -220, which makes the rect 100 wide.
    Vector2 span = transform().RectSize() - r->sizeDelta;  // what the anchors contribute
    r->sizeDelta = img->size() - span;
}

void Image::Configure(const ConfigFields& fields) {
    Graphic::Configure(fields);
    fields.Get("sprite", sprite);
    fields.Get("material", material);
    fields.Get("fillAmount", fillAmount);
    fields.Get("preserveAspect", preserveAspect);
    if (fields.Has("imageType")) {
        std::string t;
        fields.Get("imageType", t);
        if (t == "simple")
            type = ImageType::Simple;
        else if (t == "sliced")
            type = ImageType::Sliced;
        else if (t == "filled")
            type = ImageType::Filled;
        else
            fields.Fail("imageType", "expected \"simple\", \"sliced\" or \"filled\"");
    }
    if (fields.Has("border")) {
        // Read from the raw JSON because the value may be one number, used for all four sides, or
        // an array of exactly four.
        const auto& j = fields.json().at("border");
        fields.MarkUsed("border");
        if (j.is_number()) {
            for (float& b : border) b = j.get<float>();
        } else if (j.is_array() && j.size() == 4 && j[0].is_number() && j[1].is_number() &&
                   j[2].is_number() && j[3].is_number()) {
            for (size_t i = 0; i < 4; ++i) border[i] = j[i].get<float>();
        } else {
            fields.Fail("border", "expected a number or [left, bottom, right, top]");
        }
    }
    // Kept local, not as a member: the sizing happens once here, and a later SetSprite leaves the
    // rect alone.
    bool nativeSize = false;
    fields.Get("nativeSize", nativeSize);
    if (nativeSize) SetNativeSize();
}

}  // namespace engine
