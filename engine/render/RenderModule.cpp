// The render module: window or off-screen surface, SDL events, and drawing of the world and
// the canvases through the main camera.
#include "engine/render/RenderModule.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputModule.h"
#include "engine/platform/OutputFile.h"
#include "engine/render/Camera.h"
#include "engine/render/Fonts.h"
#include "engine/render/ImmediateGui.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/WorldClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

/// How bright the letterbox bars are against the camera's background.
constexpr float kBarShade = 0.55f;

/// The largest edge, in pixels, of a picture kept at its drawn size; a larger one (a runaway
/// scale) is drawn scaled as it is.
constexpr int kMaxAtSize = 4096;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

struct LocalRectF {
    float x, y, w, h;
};

KeyCode KeyOf(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        case SDL_SCANCODE_T:
            return KeyCode::T;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_F12:
            return KeyCode::F12;
        default:
            return KeyCode::None;
    }
}

}  // namespace

/// One drawing of the scene: the world pass, then the canvases.
class RenderPass {
public:
    RenderPass(RenderModule& m, Scene& scene)
        : m_(m), scene_(scene), view_(CameraView::Current()), bits_(BitsOf(scene)) {
        // World to view pixels, then view pixels to the output's pixels through the letterbox.
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        const float k = m.box_.scale;
        float sx = w / view_.worldWidth() * k, sy = h / view_.worldHeight() * k;
        float left = view_.centre.x - view_.worldWidth() * 0.5f;
        float top = view_.centre.y + view_.worldHeight() * 0.5f;
        worldToScreen_ = Affine2{sx, 0, 0, -sy, m.box_.left - left * sx, m.box_.top + top * sy};
    }

    void Run() {
        Canvas::UpdateAllLayouts(scene_);
        // Everything, the canvases too, is cut at the view's edges; Draw lifts the cut after.
        ClipAbove(std::numeric_limits<float>::infinity());
        DrawWorld();
        for (Canvas* c : Canvas::RootCanvasesInOrder(scene_)) {
            GameObject* root = c->gameObject();
            if (!root->activeInHierarchy()) continue;
            GameObject* p = root->parentObject();
            DrawUiTree(root, p ? CanvasGroup::AlphaAt(p) : 1.0f, Vector2{});
        }
    }

private:
    enum class WorldKind { Sprite, Particles, Graphic };
    struct WorldItem {
        int order;
        size_t sequence;
        Component* component;
        WorldKind kind;
        float alpha;
        float clipTop;  ///< world y above which it is not drawn
    };

    // --- the world pass ------------------------------------------------------------------
    void CollectWorld(GameObject* go, int inheritedOrder, float alpha, float clipTop,
                      std::vector<WorldItem>& out) {
        if (!go->activeSelf() || go->isPendingDestroy()) return;
        // One walk over the object's components: its first Canvas (an enabled one means the
        // object is drawn on top, with the UI), every enabled CanvasGroup, its first WorldClip.
        // The type tests are the scene's type bits, read from the object's own list of them:
        // this walk visits every drawn object, and reaches only the components it draws.
        const auto& comps = go->components();
        const auto& types = go->componentTypeBits();
        uint64_t all = 0;
        for (uint64_t t : types) all |= t;
        if (!bits_.complete) all = ~uint64_t{0};
        const uint64_t around = Bits(kCanvas) | Bits(kCanvasGroup) | Bits(kWorldClip);
        const uint64_t drawn = Bits(kSprite) | Bits(kParticles) | Bits(kGraphic);
        if (all & around) {
            bool canvasSeen = false, clipSeen = false;
            for (size_t i = 0; i < comps.size(); ++i) {
                Component* c = comps[i].get();
                if (Has(c, types[i], kCanvas)) {
                    if (!canvasSeen && c->enabled()) return;
                    canvasSeen = true;
                } else if (Has(c, types[i], kCanvasGroup)) {
                    if (c->enabled()) alpha *= static_cast<CanvasGroup*>(c)->alpha;
                } else if (!clipSeen && Has(c, types[i], kWorldClip)) {
                    clipSeen = true;
                    if (c->enabled()) clipTop = std::min(clipTop, static_cast<WorldClip*>(c)->top);
                }
            }
        }
        if (all & drawn)
            for (size_t i = 0; i < comps.size(); ++i) {
                if (!(types[i] & drawn) && bits_.complete) continue;
                Component* c = comps[i].get();
                if (!c->enabled()) continue;
                if (Has(c, types[i], kSprite)) {
                    auto* sr = static_cast<SpriteRenderer*>(c);
                    inheritedOrder = sr->sortingOrder;
                    out.push_back(
                        {sr->sortingOrder, out.size(), sr, WorldKind::Sprite, alpha, clipTop});
                } else if (Has(c, types[i], kParticles)) {
                    auto* ps = static_cast<ParticleSystem*>(c);
                    out.push_back(
                        {ps->sortingOrder, out.size(), ps, WorldKind::Particles, alpha, clipTop});
                } else if (Has(c, types[i], kGraphic)) {
                    out.push_back(
                        {inheritedOrder, out.size(), c, WorldKind::Graphic, alpha, clipTop});
                }
            }
        for (Transform* ch : go->transform().children())
            CollectWorld(ch->gameObject(), inheritedOrder, alpha, clipTop, out);
    }

    /// Cuts what follows at the world height `top`, and always at the view's edges (infinity:
    /// the view alone), so that nothing spills onto the bars.
    void ClipAbove(float top) {
        const RenderModule::Letterbox& box = m_.box_;
        const float bottom = box.top + static_cast<float>(Screen::height()) * box.scale;
        const float at = top < std::numeric_limits<float>::infinity()
                             ? std::clamp(worldToScreen_.Apply({0.0f, top}).y, box.top, bottom)
                             : box.top;
        const int y = static_cast<int>(std::lround(at));
        SDL_Rect r{static_cast<int>(std::lround(box.left)), y,
                   static_cast<int>(std::lround(static_cast<float>(Screen::width()) * box.scale)),
                   static_cast<int>(std::lround(bottom)) - y};
        SDL_RenderSetClipRect(m_.renderer_, &r);
        clip_ = r;
        if (m_.recording_) {
            RenderModule::RecordedStep step;
            step.clip = true;
            step.dstX = static_cast<float>(r.x);
            step.dstY = static_cast<float>(r.y);
            step.dstW = static_cast<float>(r.w);
            step.dstH = static_cast<float>(r.h);
            m_.recording_->push_back(step);
        }
    }

    void DrawWorld() {
        std::vector<WorldItem> items;
        items.reserve(m_.worldItemsLastFrame_);
        const float none = std::numeric_limits<float>::infinity();
        for (Transform* root : scene_.roots())
            CollectWorld(root->gameObject(), 0, 1.0f, none, items);
        m_.worldItemsLastFrame_ = items.size();
        std::stable_sort(items.begin(), items.end(),
                         [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
        float clipped = none;
        for (const WorldItem& it : items) {
            if (it.clipTop != clipped) ClipAbove(clipped = it.clipTop);
            switch (it.kind) {
                case WorldKind::Sprite:
                    DrawSprite(*static_cast<SpriteRenderer*>(it.component), it.alpha);
                    break;
                case WorldKind::Particles:
                    DrawParticles(*static_cast<ParticleSystem*>(it.component), it.alpha);
                    break;
                case WorldKind::Graphic:
                    DrawGraphic(*static_cast<Graphic*>(it.component), it.alpha, Vector2{});
                    break;
            }
        }
        if (clipped != none) ClipAbove(none);
    }

    void DrawSprite(const SpriteRenderer& sr, float alpha) {
        const SpriteImage* img = sr.sprite.empty() ? Sprites::White() : Sprites::Get(sr.sprite);
        if (!img) img = Sprites::White();
        SDL_Texture* tex = m_.SpriteTexture(img);
        if (!tex) return;
        Affine2 p = worldToScreen_ * sr.transform().drawnLocalToWorld();
        float x, y, w, h;
        sr.LocalRect(x, y, w, h);
        Color c = sr.color;
        c.a *= alpha;
        SDL_Rect full{0, 0, img->width, img->height};
        Vector2 tile = sr.tileSize;
        if (tile.x <= 0 || tile.y <= 0) tile = sr.NativeSize();
        if (sr.drawMode != SpriteDrawMode::Tiled || tile.x <= 0 || tile.y <= 0) {
            DrawQuad(p, {x, y, w, h}, tex, full, c, sr.flipX, sr.flipY, img);
            return;
        }
        // Whole tiles from the bottom-left corner; the last row and column are cut.
        int nx = static_cast<int>(std::ceil(w / tile.x - 1e-4f));
        int ny = static_cast<int>(std::ceil(h / tile.y - 1e-4f));
        if (static_cast<long>(nx) * ny > 20000) return;  // a runaway size; nothing sensible to draw
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                float tw = std::min(tile.x, w - static_cast<float>(i) * tile.x),
                      th = std::min(tile.y, h - static_cast<float>(j) * tile.y);
                SDL_Rect src{0, 0,
                             std::max(1, static_cast<int>(std::lround(
                                             static_cast<float>(img->width) * tw / tile.x))),
                             std::max(1, static_cast<int>(std::lround(
                                             static_cast<float>(img->height) * th / tile.y)))};
                src.y = img->height - src.h;  // a cut tile keeps its bottom part
                DrawQuad(p,
                         {x + static_cast<float>(i) * tile.x, y + static_cast<float>(j) * tile.y,
                          tw, th},
                         tex, src, c, sr.flipX, sr.flipY);
            }
    }

    void DrawParticles(const ParticleSystem& ps, float alpha) {
        const SpriteImage* img = Sprites::Get(ps.sprite);
        if (!img) img = Sprites::White();
        SDL_Texture* tex = m_.SpriteTexture(img);
        if (!tex) return;
        SDL_Rect full{0, 0, img->width, img->height};
        for (const auto& part : ps.particles()) {
            float s = ps.SizeOf(part);
            Color c = ps.ColorOf(part);
            c.a *= alpha;
            Affine2 p = worldToScreen_ * Affine2::TRS(part.position, part.rotation, {1, 1});
            DrawQuad(p, {-s * 0.5f, -s * 0.5f, s, s}, tex, full, c, false, false, img);
        }
    }

    // --- the canvases ----------------------------------------------------------------------
    void DrawUiTree(GameObject* go, float alpha, Vector2 sink) {
        if (!go->activeSelf() || go->isPendingDestroy()) return;
        ForEachComponentOfType<CanvasGroup>(go, [&](CanvasGroup* g) {
            if (g->enabled()) alpha *= g->alpha;
        });
        if (Button* b = FirstComponentOfType<Button>(go);
            b && b->enabled() && b->isPressed() && b->IsInteractable())
            sink += go->transform().localToWorld().ApplyVector({0.0f, -Button::kPressedSink});
        ForEachComponentOfType<Graphic>(go, [&](Graphic* g) {
            if (g->enabled()) DrawGraphic(*g, alpha, sink);
        });
        for (Transform* ch : go->transform().children()) DrawUiTree(ch->gameObject(), alpha, sink);
    }

    void DrawGraphic(Graphic& g, float alpha, Vector2 sink) {
        if (alpha <= 0.0f) return;
        Affine2 toWorld = g.transform().drawnLocalToWorld();
        toWorld.tx += sink.x;
        toWorld.ty += sink.y;
        Affine2 p = worldToScreen_ * toWorld;
        float x, y, w, h;
        g.transform().LocalRect(x, y, w, h);
        if (scene_.Is<Image>(&g))
            DrawImage(static_cast<Image&>(g), p, {x, y, w, h}, alpha);
        else if (scene_.Is<Text>(&g))
            DrawText(static_cast<Text&>(g), p, {x, y, w, h}, alpha);
    }

    void DrawImage(const Image& im, const Affine2& p, LocalRectF r, float alpha) {
        const SpriteImage* img = nullptr;
        if (!im.sprite.empty())
            img = im.isGray() ? Sprites::GetGray(im.sprite) : Sprites::Get(im.sprite);
        if (!img) img = Sprites::White();
        SDL_Texture* tex = m_.SpriteTexture(img);
        if (!tex) return;
        Color c = im.color();
        c.a *= alpha;
        if (c.a <= 0.0f) return;
        int sw = img->width, sh = img->height;
        SDL_Rect full{0, 0, sw, sh};
        if (im.type == ImageType::Filled) {
            float f = std::clamp(im.fillAmount, 0.0f, 1.0f);
            if (f <= 0.0f) return;
            SDL_Rect src{
                0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * f))), sh};
            DrawQuad(p, {r.x, r.y, r.w * f, r.h}, tex, src, c, false, false);
            return;
        }
        if (im.type == ImageType::Sliced && img != Sprites::White()) {
            DrawSliced(im, p, r, tex, sw, sh, c);
            return;
        }
        if (im.preserveAspect && sw > 0 && sh > 0 && r.w > 0 && r.h > 0) {
            float k = std::min(r.w / static_cast<float>(sw), r.h / static_cast<float>(sh));
            float w = static_cast<float>(sw) * k, h = static_cast<float>(sh) * k;
            r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
        }
        DrawQuad(p, r, tex, full, c, false, false, img);
    }

    void DrawSliced(const Image& im, const Affine2& p, LocalRectF r, SDL_Texture* tex, int sw,
                    int sh, Color c) {
        float l = im.border[0], b = im.border[1], rt = im.border[2], t = im.border[3];
        // Corners shrink together when the rect is smaller than the borders.
        float kx = (l + rt) > r.w && (l + rt) > 0 ? r.w / (l + rt) : 1.0f;
        float ky = (b + t) > r.h && (b + t) > 0 ? r.h / (b + t) : 1.0f;
        float k = std::min(kx, ky);
        float xs[4] = {r.x, r.x + l * k, r.x + r.w - rt * k, r.x + r.w};
        float ys[4] = {r.y, r.y + b * k, r.y + r.h - t * k, r.y + r.h};
        int us[4] = {0, static_cast<int>(l), sw - static_cast<int>(rt), sw};
        int vs[4] = {sh, sh - static_cast<int>(b), static_cast<int>(t),
                     0};  // texture rows run down
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
                SDL_Rect src{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
                if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0) continue;
                DrawQuad(p, {xs[i], ys[j], w, h}, tex, src, c, false, false);
            }
    }

    void DrawText(Text& t, const Affine2& p, LocalRectF r, float alpha) {
        SDL_Surface* s = t.EnsureRasterized();
        if (!s) return;
        SDL_Texture* tex = m_.TextTextureFor(t.InstanceId(), t.rasterVersion(), s);
        if (!tex) return;
        Color c = t.color();
        c.a *= alpha;
        if (c.a <= 0.0f) return;
        float tw = static_cast<float>(s->w), th = static_cast<float>(s->h);
        const Text::InkBox& ink = t.inkBox();
        if (t.autoShrink && t.fitEllipse && r.w > 0 && r.h > 0 && ink.w > 0 && ink.h > 0) {
            // The letters' outline scaled into the rect's ellipse, centred on the rect.
            const float fx = static_cast<float>(ink.w) / r.w, fy = static_cast<float>(ink.h) / r.h;
            const float k = std::min(1.0f, 1.0f / std::sqrt(fx * fx + fy * fy));
            const float cx = r.x + r.w * 0.5f -
                             (static_cast<float>(ink.x) + static_cast<float>(ink.w) * 0.5f) * k;
            const float cy =
                r.y + r.h * 0.5f -
                (th - static_cast<float>(ink.y) - static_cast<float>(ink.h) * 0.5f) * k;
            DrawQuad(p, {cx, cy, tw * k, th * k}, tex, SDL_Rect{0, 0, s->w, s->h}, c, false, false);
            return;
        }
        if (t.autoShrink && r.w > 0 && r.h > 0) {
            float k = std::min({1.0f, r.w / tw, r.h / th});
            tw *= k;
            th *= k;
        }
        int col = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - tw) * 0.5f : r.x + r.w - tw;
        float y = row == 0 ? r.y + r.h - th : row == 1 ? r.y + (r.h - th) * 0.5f : r.y;
        DrawQuad(p, {x, y, tw, th}, tex, SDL_Rect{0, 0, s->w, s->h}, c, false, false);
    }

    // --- one textured rectangle -------------------------------------------------------------
    /// Draws the local rectangle `r` mapped to the screen by `p`, as the nearest rotated,
    /// possibly mirrored rectangle. `image`: the whole picture that `tex` shows, when `src`
    /// is all of it (it may then be drawn from a copy at its size).
    void DrawQuad(const Affine2& p, LocalRectF r, SDL_Texture* tex, SDL_Rect src, Color c,
                  bool flipX, bool flipY, const SpriteImage* image = nullptr) {
        Vector2 centre = p.Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        Vector2 ex = p.ApplyVector({r.w, 0}), ey = p.ApplyVector({0, r.h});
        float dw = ex.Magnitude(), dh = ey.Magnitude();
        if (dw < 0.01f || dh < 0.01f) return;
        // Upright pictures (nearly all of them) need no arc tangent: theirs is 0.
        const float angle = ex.y == 0.0f && ex.x > 0.0f ? 0.0f : std::atan2(ex.y, ex.x) * kRad2Deg;
        bool mirrored = ex.x * ey.y - ex.y * ey.x > 0.0f;  // the local y axis points down on screen
        int flip =
            (flipX ? SDL_FLIP_HORIZONTAL : 0) ^ ((flipY != mirrored) ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, ToByte(c.r), ToByte(c.g), ToByte(c.b));
        SDL_SetTextureAlphaMod(tex, ToByte(c.a));
        SDL_FRect dst{centre.x - dw * 0.5f, centre.y - dh * 0.5f, dw, dh};
        if (std::fabs(angle) < 0.01f && flip == 0) {
            // Whole-pixel edges, rounded edge by edge, so that neighbouring pieces (the nine
            // parts of a sliced image, tiles) meet without gaps.
            float x0 = std::round(dst.x), y0 = std::round(dst.y);
            float x1 = std::round(dst.x + dst.w), y1 = std::round(dst.y + dst.h);
            if (x1 <= x0 || y1 <= y0) return;
            dst = {x0, y0, x1 - x0, y1 - y0};
            const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
            if (image && m_.drawAtSize_ && (w != src.w || h != src.h) && w <= kMaxAtSize &&
                h <= kMaxAtSize && CopiesWhole(dst))
                if (SDL_Texture* sized = m_.SpriteTextureAtSize(image, w, h)) {
                    SDL_SetTextureColorMod(sized, ToByte(c.r), ToByte(c.g), ToByte(c.b));
                    SDL_SetTextureAlphaMod(sized, ToByte(c.a));
                    const SDL_Rect all{0, 0, w, h};
                    SDL_RenderCopyF(m_.renderer_, sized, &all, &dst);
                    Record(sized, all, dst, c, 0.0, 0, false);
                    return;
                }
            SDL_RenderCopyF(m_.renderer_, tex, &src, &dst);
            Record(tex, src, dst, c, 0.0, 0, false);
        } else {
            SDL_RenderCopyExF(m_.renderer_, tex, &src, &dst, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
            Record(tex, src, dst, c, static_cast<double>(angle), flip, true);
        }
    }

    void Record(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, Color c, double angle,
                int flip, bool rotated) {
        if (!m_.recording_) return;
        RenderModule::RecordedStep step;
        step.texture = tex;
        step.srcX = src.x;
        step.srcY = src.y;
        step.srcW = src.w;
        step.srcH = src.h;
        step.dstX = dst.x;
        step.dstY = dst.y;
        step.dstW = dst.w;
        step.dstH = dst.h;
        step.r = ToByte(c.r);
        step.g = ToByte(c.g);
        step.b = ToByte(c.b);
        step.a = ToByte(c.a);
        step.angle = angle;
        step.flip = flip;
        step.rotated = rotated;
        m_.recording_->push_back(step);
    }

    /// True when SDL's software renderer would resample the whole picture for `dst` (whole
    /// pixels) and copy that, as a copy at its size does: when the clip rectangle does not cut
    /// it, or when it reaches past the output (SDL then resamples it whole and lets the copy
    /// cut it).
    bool CopiesWhole(const SDL_FRect& dst) const {
        const float x1 = dst.x + dst.w, y1 = dst.y + dst.h;
        if (dst.x < 0 || dst.y < 0 || x1 > static_cast<float>(m_.outputWidth_) ||
            y1 > static_cast<float>(m_.outputHeight_))
            return true;
        return dst.x >= static_cast<float>(clip_.x) && dst.y >= static_cast<float>(clip_.y) &&
               x1 <= static_cast<float>(clip_.x + clip_.w) &&
               y1 <= static_cast<float>(clip_.y + clip_.h);
    }

    /// The types the world walk tells apart, and their bits in the scene's type masks
    /// (Scene::TypeBit), looked up once a frame.
    enum Drawn { kCanvas, kCanvasGroup, kWorldClip, kSprite, kParticles, kGraphic, kDrawnTypes };
    struct TypeBits {
        uint64_t bit[kDrawnTypes];
        bool complete;  ///< every one has a bit (else the walk asks the scene)
    };
    static TypeBits BitsOf(const Scene& s) {
        TypeBits b{{s.TypeBit<Canvas>(), s.TypeBit<CanvasGroup>(), s.TypeBit<WorldClip>(),
                    s.TypeBit<SpriteRenderer>(), s.TypeBit<ParticleSystem>(), s.TypeBit<Graphic>()},
                   true};
        for (uint64_t bit : b.bit) b.complete = b.complete && bit != 0;
        return b;
    }
    uint64_t Bits(Drawn type) const { return bits_.bit[type]; }
    /// `c`, a component of the scene being drawn whose type bits are `bits`, is of that type.
    bool Has(const Component* c, uint64_t bits, Drawn type) const {
        if (bits_.complete) return (bits & bits_.bit[type]) != 0;
        switch (type) {
            case kCanvas:
                return scene_.Is<Canvas>(c);
            case kCanvasGroup:
                return scene_.Is<CanvasGroup>(c);
            case kWorldClip:
                return scene_.Is<WorldClip>(c);
            case kSprite:
                return scene_.Is<SpriteRenderer>(c);
            case kParticles:
                return scene_.Is<ParticleSystem>(c);
            default:
                return scene_.Is<Graphic>(c);
        }
    }

    RenderModule& m_;
    Scene& scene_;
    CameraView view_;
    Affine2 worldToScreen_;
    SDL_Rect clip_{0, 0, 0, 0};  ///< the clip rectangle in force
    TypeBits bits_;
};

// --- the module ------------------------------------------------------------------------------

RenderModule::RenderModule(RenderOptions options) : options_(std::move(options)) {
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
    const PixelSize window{options_.width, options_.height};
    view_ = Screen::PortraitViewFor(window);
    Screen::SetSize(view_, window);
    if (!options_.fontPath.empty()) Fonts::SetFontPath(options_.fontPath);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    if (options_.headless) {
        // No video subsystem at all: the software renderer draws straight into this surface.
        target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
        if (!renderer_)
            Log::Error(std::string("cannot make the off-screen renderer: ") + SDL_GetError());
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return;
    }
    videoInitialised_ = true;
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // The page's canvas is sized by its style to fill the screen; a resizable window follows
    // that size, drawn at the screen's full pixel density.
    windowFlags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options_.width, options_.height, windowFlags);
    if (!window_) {
        Log::Error(std::string("cannot open the window: ") + SDL_GetError());
        return;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_) {
        Log::Warning(std::string("no accelerated renderer, drawing in software: ") +
                     SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        Log::Error(std::string("cannot make a renderer: ") + SDL_GetError());
        return;
    }
}

RenderModule::~RenderModule() {
    for (auto& [id, tex] : spriteTextures_) SDL_DestroyTexture(tex);
    for (auto& [id, tt] : textTextures_) SDL_DestroyTexture(tt.texture);
    for (auto& [key, sized] : sizedTextures_) SDL_DestroyTexture(sized.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (target_) SDL_FreeSurface(target_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 RenderModule::ViewSize() const {
    return {static_cast<float>(view_.width), static_cast<float>(view_.height)};
}

SDL_Texture* RenderModule::SpriteTexture(const SpriteImage* image) {
    if (!image || !renderer_) return nullptr;
    auto it = spriteTextures_.find(image->serial);
    if (it != spriteTextures_.end()) return it->second;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, image->surface.get());
    if (!tex) {
        Log::Warning("cannot make a texture for " + image->path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    spriteTextures_.emplace(image->serial, tex);
    return tex;
}

SDL_Texture* RenderModule::SpriteTextureAtSize(const SpriteImage* image, int width, int height) {
    SizedTexture& sized = sizedTextures_[SizedKey(image->serial, width, height)];
    sized.lastUsed = framesDrawn_;
    if (sized.texture) return sized.texture;
    SDL_Surface* src = image->surface.get();
    SDL_Surface* resampled =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (resampled && src->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        SDL_SoftStretchLinear(src, nullptr, resampled, nullptr) == 0)
        sized.texture = SDL_CreateTextureFromSurface(renderer_, resampled);
    if (resampled) SDL_FreeSurface(resampled);
    if (!sized.texture) {
        // Drawn scaled as before; tried again when it is next drawn at this size.
        sizedTextures_.erase(SizedKey(image->serial, width, height));
        return nullptr;
    }
    SDL_SetTextureBlendMode(sized.texture, SDL_BLENDMODE_BLEND);
    return sized.texture;
}

SDL_Texture* RenderModule::TextTextureFor(uint64_t id, uint64_t version, SDL_Surface* surface) {
    TextTexture& tt = textTextures_[id];
    tt.lastUsed = framesDrawn_;
    if (tt.texture && tt.version == version) return tt.texture;
    if (tt.texture) SDL_DestroyTexture(tt.texture);
    tt.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    tt.version = version;
    if (tt.texture) {
        SDL_SetTextureBlendMode(tt.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tt.texture, SDL_ScaleModeLinear);
    }
    return tt.texture;
}

namespace {
/// Gives back the textures of `cache` not drawn for more than `keepFrames` frames.
template <class Cache>
void SweepUnused(Cache& cache, int64_t now, int64_t keepFrames) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (now - it->second.lastUsed > keepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}
}  // namespace

void RenderModule::SweepTextTextures() {
    // Texts that were not drawn for a while (destroyed or hidden) give their texture back;
    // a hidden text that shows again makes a new one from its kept picture. Pictures at a size
    // no longer drawn (after a resize, a shrinking squeeze) likewise.
    constexpr int kKeepFrames = 120;
    SweepUnused(textTextures_, framesDrawn_, kKeepFrames);
    SweepUnused(sizedTextures_, framesDrawn_, kKeepFrames);
}

void RenderModule::BeginFrame(Runtime& rt) {
    ImmediateGui::Clear();
    Canvas::UpdateAllLayouts(rt.scene());
}

void RenderModule::DrawGuiLabels() {
    // Labels change a few times a second at most; each is rasterised when drawn, which is
    // cheap for the one or two diagnostics lines there are.
    float scale = ViewSize().x / 1080.0f * box_.scale;
    int y = static_cast<int>(std::lround(box_.top));
    for (const GuiLabel& label : ImmediateGui::Labels()) {
        if (label.text.empty()) continue;
        TTF_Font* font = Fonts::Get(
            std::max(1, static_cast<int>(static_cast<float>(label.fontSize) * scale + 0.5f)),
            false);
        if (!font) return;
        SDL_Color c{ToByte(label.color.r), ToByte(label.color.g), ToByte(label.color.b),
                    ToByte(label.color.a)};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, label.text.c_str(), c);
        if (!s) continue;
        if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
            SDL_Rect dst{static_cast<int>(std::lround(box_.left)), y, s->w, s->h};
            SDL_RenderCopy(renderer_, t, nullptr, &dst);
            SDL_DestroyTexture(t);
        }
        y += s->h;
        SDL_FreeSurface(s);
    }
}

void RenderModule::UpdateLetterbox() {
    // The output in its own pixels (a high-density screen has more of them than the window
    // has points); the view is scaled to fit it and centred.
    int w = options_.width, h = options_.height;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float vw = static_cast<float>(view_.width), vh = static_cast<float>(view_.height);
    box_.scale = std::min(static_cast<float>(w) / vw, static_cast<float>(h) / vh);
    box_.left = (static_cast<float>(w) - vw * box_.scale) * 0.5f;
    box_.top = (static_cast<float>(h) - vh * box_.scale) * 0.5f;
    outputWidth_ = w;
    outputHeight_ = h;
    SDL_RendererInfo info{};
    drawAtSize_ = options_.picturesAtSize && renderer_ &&
                  SDL_GetRendererInfo(renderer_, &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void RenderModule::Draw(Runtime& rt) {
    if (!renderer_) return;
    UpdateLetterbox();
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Camera{}.backgroundColor;
    // The bars around a letterboxed view are a shade darker than the view's own background,
    // so that the view reads as the game's screen; a clear reaches them, a fill does not.
    SDL_SetRenderDrawColor(renderer_, ToByte(bg.r * kBarShade), ToByte(bg.g * kBarShade),
                           ToByte(bg.b * kBarShade), 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
    const SDL_FRect viewRect{box_.left, box_.top, static_cast<float>(view_.width) * box_.scale,
                             static_cast<float>(view_.height) * box_.scale};
    SDL_RenderFillRectF(renderer_, &viewRect);
    RenderPass(*this, rt.scene()).Run();
    SDL_RenderSetClipRect(renderer_, nullptr);
    DrawGuiLabels();
    ++framesDrawn_;
    if (framesDrawn_ % 60 == 0) SweepTextTextures();
}

void RenderModule::Render(Runtime& rt) {
    // Headless, nobody sees the frames in between: the software renderer would cost most of
    // a run's time, so a frame is drawn only when a screenshot asks for it (SaveScreenshot
    // draws the current scene) or when code calls Draw.
    if (!renderer_ || options_.headless) return;
    Draw(rt);
    if (window_) SDL_RenderPresent(renderer_);
}

namespace {

/// `surface` as the bytes of a PNG file, made in memory.
bool EncodePng(SDL_Surface* surface, std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ops) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ops->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
        // Only asked where the end is: the encoder appends.
        if (whence != RW_SEEK_CUR && whence != RW_SEEK_END) return -1;
        return static_cast<Sint64>(static_cast<std::string*>(ops->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ops->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

}  // namespace

bool RenderModule::SaveScreenshot(const std::string& pngPath) {
    if (!renderer_) {
        Log::Error("no renderer: cannot save " + pngPath);
        return false;
    }
    // Drawing again gives the current frame whatever the back buffer holds after a present.
    if (Runtime* rt = Runtime::CurrentOrNull()) Draw(*rt);
    SDL_Surface* shot = nullptr;
    if (target_) {
        shot = target_;
    } else {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                         shot->pitch) != 0) {
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
    }
    // The picture is made in memory and written whole: a disk that fills on the way is an
    // error, never a cut file.
    std::string png, why;
    bool ok = shot && EncodePng(shot, png);
    if (!ok) why = SDL_GetError();
    if (ok) ok = OutputFile::Write(pngPath, png, why);
    if (!ok) Log::Error("cannot save the screenshot " + pngPath + ": " + why);
    if (shot && shot != target_) SDL_FreeSurface(shot);
    return ok;
}

void RenderModule::FollowWindow(PixelSize window) {
    if (!Screen::viewShapeHeld()) view_ = Screen::PortraitViewFor(window);
    Screen::SetSize(view_, window);
}

bool RenderModule::ResizeHeadless(int width, int height) {
    if (!options_.headless) return false;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height),
                                                         32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        if (target) SDL_FreeSurface(target);
        return false;
    }
    // Textures belong to the renderer that made them.
    for (auto& [id, tex] : spriteTextures_) SDL_DestroyTexture(tex);
    spriteTextures_.clear();
    for (auto& [id, tt] : textTextures_) SDL_DestroyTexture(tt.texture);
    textTextures_.clear();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
    target_ = target;
    renderer_ = renderer;
    options_.width = target->w;
    options_.height = target->h;
    FollowWindow(PixelSize{target->w, target->h});
    return true;
}

bool RenderModule::PumpEvents() {
    // A view held through a resize takes the window's shape once released.
    if (options_.headless && !Screen::viewShapeHeld() &&
        !(Screen::PortraitViewFor(Screen::windowSize()) == view_))
        FollowWindow(Screen::windowSize());
    if (options_.headless || !videoInitialised_) {
        // No window, but SDL still turns SIGINT and SIGTERM into a quit event once any of its
        // subsystems (audio) is up: read that one, or a headless game could not be stopped.
        if (SDL_WasInit(SDL_INIT_EVENTS)) {
            SDL_PumpEvents();
            SDL_Event e;
            if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) quitRequested_ = true;
        }
        return !quitRequested_;
    }
    InputModule* input = Input::module();
    // Pointer positions come in window points; the view sits letterboxed in the window as it
    // is now (it may have been resized).
    int ww = options_.width, wh = options_.height;
    SDL_GetWindowSize(window_, &ww, &wh);
    FollowWindow(PixelSize{ww, wh});
    auto pointer = [&](PointerEvent::Kind kind, float x, float y) {
        if (input) input->QueuePointer(kind, Screen::WindowToView({x, y}));
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                quitRequested_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events below; their mouse copies are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down
                                                      : PointerEvent::Kind::Up,
                        static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(PointerEvent::Kind::Move, static_cast<float>(e.motion.x),
                        static_cast<float>(e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only the first finger down is the primary pointer.
                if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                    fingerDown_ = true;
                    finger_ = e.tfinger.fingerId;
                } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                    break;
                }
                const float px = e.tfinger.x * static_cast<float>(ww);
                const float py = e.tfinger.y * static_cast<float>(wh);
                PointerEvent::Kind kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                          : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                   : PointerEvent::Kind::Move;
                if (kind == PointerEvent::Kind::Up) fingerDown_ = false;
                pointer(kind, px, py);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                KeyCode k = KeyOf(e.key.keysym.scancode);
                if (k != KeyCode::None && input) input->QueueKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            default:
                break;
        }
    }
    return !quitRequested_;
}

}  // namespace engine
