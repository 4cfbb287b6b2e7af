// Image: a UI picture filling its object's rect, tinted by its colour. Without a sprite it
// draws a plain rectangle of its colour. The material "UI/GrayMaterial" draws the sprite in
// greyscale (a cached grey copy); any other material, or "", draws it normally.
//
// Prefab fields: the Graphic fields and {"sprite": "UI/x", "material": "UI/GrayMaterial",
// "nativeSize": false (size the rect to the sprite once configured), "imageType": "simple" |
// "sliced" | "filled", "border": n | [left, bottom, right, top] (sliced: sprite pixels that keep
// their size at the corners), "fillAmount": 1 (filled: the visible part, from the left),
// "preserveAspect": false}.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
    BS_COMPONENT(Image)
public:
    std::string sprite;    ///< resource path; "" draws a plain rectangle
    std::string material;  ///< "" or kGrayMaterial ("UI/GrayMaterial")
    ImageType type = ImageType::Simple;
    float border[4] = {0, 0, 0, 0};  ///< sliced: left, bottom, right, top in sprite pixels
    float fillAmount = 1.0f;         ///< filled: 0..1 from the left
    bool preserveAspect = false;     ///< simple: fit the sprite inside the rect, keeping its shape

    void SetSprite(const std::string& path) { sprite = path; }
    void SetMaterial(const std::string& name) { material = name; }
    bool isGray() const;
    /// Sizes the rect to the sprite's pixel size (1 pixel = 1 UI unit). Nothing without a
    /// sprite or a rect.
    void SetNativeSize();

    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine
