// RenderModule: draws the frame over SDL2 and reads the window's events.
//
//  - The view: the portrait view that Screen::PortraitViewFor gives for the window (540 wide,
//    960 to 1170 tall), picked again whenever the window's size changes (unless the game holds
//    the view's shape, Screen::HoldViewShape; then it follows once released). Every frame is drawn
//    straight at the output's own resolution with the view scaled to fit and centred (letterboxed),
//    at start-up and after every resize; mouse and touch positions are mapped back into view pixels
//    (origin top left, y down). The module does the scaling itself rather than through SDL's
//    logical size, whose software renderer misplaces rotated pictures when it scales.
//  - Windowed: a resizable SDL window with the accelerated renderer where there is one and the
//    software renderer otherwise.
//  - Headless: no window and no video subsystem; a software renderer on an off-screen surface
//    of the window's size, with the view letterboxed in it as in a window.
//  - Render(): clears to the main camera's background, draws the world (sprites, particles and
//    UI carried by world objects, by sortingOrder then scene order) through the main camera,
//    then every root canvas on top (sibling order; later siblings on top). Objects are drawn
//    at their drawn pose (Transform::drawnLocalToWorld): between the last two fixed steps.
//  - Pictures at their size (the software renderer): a picture drawn upright at another size
//    than its own is resampled once to that size in whole pixels, kept while it is drawn at it
//    (a new view scale makes new ones; one not drawn for a while is dropped), and copied pixel
//    for pixel, where SDL's software renderer would resample it on every copy. The resampling
//    is SDL's own (SDL_SoftStretchLinear, what the renderer does on each scaled copy), so the
//    frame is the same to the pixel. A picture that the clip rectangle cuts inside the
//    output is still drawn scaled: SDL scales the cut part by itself there, slightly
//    differently. Accelerated renderers scale on the GPU and draw every picture as it is.
//  - Not done: masks, rotation of pictures by non-uniform scale (drawn as the nearest rotated
//    rectangle), materials other than the grey one.
//
// Add it after the InputModule: rt.AddModule<InputModule>(); rt.AddModule<RenderModule>(opts).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

struct SpriteImage;

struct RenderOptions {
    bool headless = false;
    int width = 540;  ///< the window's size; the view inside it is portrait (see Screen)
    int height = 960;
    std::string title = "Ballstream";
    std::string fontPath;  ///< overrides the font search when not empty
    bool vsync = true;     ///< windowed only
    /// Software renderer: pictures drawn at another size are resampled once and kept (see
    /// above). False scales them on every copy (tests and benchmarks compare the two).
    bool picturesAtSize = true;
};

class RenderModule : public Module {
public:
    explicit RenderModule(RenderOptions options = {});
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    /// True when the renderer exists (false after a failure to open a window, logged).
    bool ok() const { return renderer_ != nullptr; }
    bool headless() const { return options_.headless; }
    /// The view's size in view pixels.
    Vector2 ViewSize() const;

    /// Refreshes the canvases' layout for this frame's camera view.
    void BeginFrame(Runtime& rt) override;
    /// Windowed: draws the frame and presents it. Headless: draws nothing (see Draw).
    void Render(Runtime& rt) override;
    /// Draws the current scene now (without presenting); Render does this every frame.
    void Draw(Runtime& rt);
    /// Saves what was last drawn as a PNG file. False (logged) when it cannot.
    bool SaveScreenshot(const std::string& pngPath);

    /// Headless: gives the off-screen surface a new size, as a resized window would be (tests).
    /// The view follows as in a window. False when the surface cannot be made.
    bool ResizeHeadless(int width, int height);

    /// Windowed: reads the pending SDL events into the current runtime's input module (pointer,
    /// touch, keys) and notes a quit request. Call once per frame before Runtime::Frame.
    /// Returns false once a quit was requested. Headless: does nothing and returns true.
    bool PumpEvents();
    bool quitRequested() const { return quitRequested_; }

    int framesDrawn() const { return framesDrawn_; }

    /// One step of a drawn frame as SDL saw it: a clip rectangle, or a copy of a texture.
    struct RecordedStep {
        bool clip = false;  ///< a new clip rectangle (`dst` holds it), else a copy
        SDL_Texture* texture = nullptr;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        float dstX = 0, dstY = 0, dstW = 0, dstH = 0;
        uint8_t r = 255, g = 255, b = 255, a = 255;
        double angle = 0;  ///< degrees, for a rotated copy
        int flip = 0;      ///< SDL_RendererFlip
        bool rotated = false;
    };
    /// Benchmarks: the steps of the next Draw (after its clear) are appended to `out`, so that
    /// the same frame can be drawn again through SDL alone. Null stops recording.
    void RecordDraws(std::vector<RecordedStep>* out) { recording_ = out; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }

private:
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };
    struct SizedTexture {
        SDL_Texture* texture = nullptr;
        int64_t lastUsed = 0;
    };
    SDL_Texture* SpriteTexture(const SpriteImage* image);
    /// `image` resampled to `width` x `height` pixels, made once and kept while it is used.
    SDL_Texture* SpriteTextureAtSize(const SpriteImage* image, int width, int height);
    SDL_Texture* TextTextureFor(uint64_t id, uint64_t version, SDL_Surface* surface);
    /// Gives back the text and sized picture textures that were not drawn for a while.
    void SweepTextTextures();
    void DrawGuiLabels();
    friend class RenderPass;

    /// Where the view lies in the output's pixels.
    struct Letterbox {
        float scale = 1.0f;
        float left = 0.0f, top = 0.0f;
    };
    void UpdateLetterbox();
    /// The window (or surface) now has this size: the view's shape follows unless held.
    void FollowWindow(PixelSize window);

    RenderOptions options_;
    PixelSize view_;
    Letterbox box_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  ///< headless drawing surface
    bool videoInitialised_ = false;
    bool quitRequested_ = false;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    int framesDrawn_ = 0;
    std::unordered_map<uint64_t, SDL_Texture*> spriteTextures_;  ///< by SpriteImage::serial
    std::map<uint64_t, TextTexture> textTextures_;
    /// Pictures at their drawn size, by serial and size (see the top of this file).
    static uint64_t SizedKey(uint64_t serial, int width, int height) {
        return serial << 32 | static_cast<uint64_t>(width & 0xFFFF) << 16 |
               static_cast<uint64_t>(height & 0xFFFF);
    }
    std::unordered_map<uint64_t, SizedTexture> sizedTextures_;
    size_t worldItemsLastFrame_ = 0;  ///< how many pictures the world pass drew last time
    bool drawAtSize_ = false;         ///< the software renderer: pictures are resampled once
    std::vector<RecordedStep>* recording_ = nullptr;
    int outputWidth_ = 0, outputHeight_ = 0;
};

}  // namespace engine
