// Pictures loaded by resource path ("UI/ball0" -> assets/UI/ball0.svg or .png) through
// SDL_image, kept for the process, with a cached greyscale copy for the grey material.
// These are CPU-side pictures; the render module makes textures from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct SDL_Surface;

namespace engine {

/// One loaded picture. Its size in pixels is also its native size in UI units.
struct SpriteImage {
    std::string path;                      ///< resource path, without extension
    std::shared_ptr<SDL_Surface> surface;  ///< 32-bit ARGB
    int width = 0;
    int height = 0;
    bool gray = false;    ///< the greyscale copy
    uint64_t serial = 0;  ///< unique per loaded picture (texture caches key on it)
    Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

/// The name of the grey material; an Image whose material is this draws its sprite in grey.
inline constexpr const char* kGrayMaterial = "UI/GrayMaterial";

class Sprites {
public:
    /// The picture at `path` (SVG preferred, then PNG), loaded once; nullptr with a warning
    /// (logged once per path) when there is none or it cannot be read.
    static const SpriteImage* Get(std::string_view path);
    /// The greyscale copy of the picture at `path`, made once; nullptr as for Get.
    static const SpriteImage* GetGray(std::string_view path);
    /// True when a picture exists at `path` (loads it).
    static bool Exists(std::string_view path) { return Get(path) != nullptr; }
    /// A plain white 4 x 4 picture, for images without a sprite.
    static const SpriteImage* White();
    /// Forgets every loaded picture (tests that change the asset folder).
    static void Clear();
};

}  // namespace engine
