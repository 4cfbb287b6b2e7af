// Text: rasterising with SDL_ttf when the text or its shape changes, and configured fields.
#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Fonts.h"

namespace engine {

// Turns a label's string, size, weight and wrap width into a white picture and keeps it until one
// of them changes. The setters only mark the text dirty; the work waits until EnsureRasterized is
// called, so several changes in a row cost one rasterisation. Each remake drops the old picture
// and its ink box together and raises the version number. Configure passes prefab values through
// the same setters.
BS_REGISTER_COMPONENT(Text);

// Names match exactly, case included, and several names may share one value. `out` is written only
// on a match, so a failed parse leaves the caller's alignment as it was.
bool ParseTextAlign(const std::string& name, TextAlign& out) {
    static const struct {
        const char* name;
        TextAlign align;
    } kNames[] = {
        {"topLeft", TextAlign::TopLeft},
        {"upperLeft", TextAlign::TopLeft},
        {"top", TextAlign::Top},
        {"topCenter", TextAlign::Top},
        {"upperCenter", TextAlign::Top},
        {"topRight", TextAlign::TopRight},
        {"upperRight", TextAlign::TopRight},
        {"left", TextAlign::Left},
        {"middleLeft", TextAlign::Left},
        {"center", TextAlign::Center},
        {"middleCenter", TextAlign::Center},
        {"right", TextAlign::Right},
        {"middleRight", TextAlign::Right},
        {"bottomLeft", TextAlign::BottomLeft},
        {"lowerLeft", TextAlign::BottomLeft},
        {"bottom", TextAlign::Bottom},
        {"bottomCenter", TextAlign::Bottom},
        {"lowerCenter", TextAlign::Bottom},
        {"bottomRight", TextAlign::BottomRight},
        {"lowerRight", TextAlign::BottomRight},
    };
    for (const auto& n : kNames)
        if (name == n.name) {
            out = n.align;
            return true;
        }
    return false;
}

void Text::SetText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    dirty_ = true;
}

void Text::SetFontSize(int size) {
    // Clamped before the comparison, so asking for 0 when the size is already 1 changes nothing
    // and keeps the picture.
    if (size < 1) size = 1;
    if (size == fontSize_) return;
    fontSize_ = size;
    dirty_ = true;
}

void Text::SetBold(bool b) {
    if (b == bold_) return;
    bold_ = b;
    dirty_ = true;
}

namespace {

/// The box of the pixels that are not fully transparent.
Text::InkBox FindInk(SDL_Surface* s) {
    Text::InkBox box;
    // The scan below reads each pixel as one Uint32, so only 4-byte formats are accepted; a null
    // or unlockable surface also gives the empty box.
    if (!s || s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return box;
    // The bounds start inside out, so the first inked pixel sets all four. If none is found x1
    // stays -1, below x0, and the box stays empty.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond w * 4.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] & amask) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    SDL_UnlockSurface(s);
    // Both ends are inclusive, hence the + 1: ink in columns 3 to 7 gives a width of 7 - 3 + 1 =
    // 5.
    if (x1 >= x0) box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return box;
}

}  // namespace

SDL_Surface* Text::EnsureRasterized() {
    // 0 means no wrapping width: SDL_ttf then breaks lines only at newlines. A wrapping rect is
    // therefore held to at least 1, so a width of 0.3, which rounds to 0, does not switch wrapping
    // off.
    int wrapWidth = 0;
    if (wrap && gameObject() && transform().isRect())
        wrapWidth = std::max(1, static_cast<int>(std::lround(transform().RectSize().x)));
    // Alignment shapes the picture only when there can be several lines. A single line such as
    // "12" keeps its picture when it goes from Left to Right.
    bool multiLine = wrapWidth > 0 || text_.find('\n') != std::string::npos;
    bool alignChanged = multiLine && alignment != rasterAlign_;
    if (!dirty_ && wrapWidth == rasterWrap_ && !alignChanged) return surface_.get();
    // The new state is recorded before the early returns below, so empty text or a failed render
    // is remembered as a null picture and not tried again, or warned about again, on each call.
    dirty_ = false;
    rasterWrap_ = wrapWidth;
    rasterAlign_ = alignment;
    surface_.reset();
    inkKnown_ = false;
    // Raised even when no picture follows, so whoever compares versions also notices that the text
    // became empty.
    ++rasterVersion_;
    if (text_.empty()) return nullptr;
    TTF_Font* font = Fonts::Get(fontSize_, bold_);
    if (!font) return nullptr;
    ++rasterizations_;
    // Line alignment is a setting of the font, not an argument of the render call, so it is set
    // before every render. Top, Center and Bottom all centre their lines.
    TTF_SetFontWrappedAlign(font, alignment == TextAlign::Left || alignment == TextAlign::TopLeft ||
                                          alignment == TextAlign::BottomLeft
                                      ? TTF_WRAPPED_ALIGN_LEFT
                                  : alignment == TextAlign::Right ||
                                          alignment == TextAlign::TopRight ||
                                          alignment == TextAlign::BottomRight
                                      ? TTF_WRAPPED_ALIGN_RIGHT
                                      : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
        font, text_.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    if (!s) {
        Log::Warning("cannot draw the text \"" + text_ + "\": " + TTF_GetError());
        return nullptr;
    }
    surface_ = std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    return s;
}

const Text::InkBox& Text::inkBox() const {
    // Found on first use: only texts fitted into an ellipse need it, and a scan of every
    // pixel on each rasterisation (a block's number changes at every hit) would be waste.
    if (!inkKnown_) {
        // Reads the picture as it stands and does not rasterise, so call EnsureRasterized first
        // after a change.
        ink_ = FindInk(surface_.get());
        inkKnown_ = true;
    }
    return ink_;
}

Vector2 Text::preferredSize() {
    SDL_Surface* s = EnsureRasterized();
    return s ? Vector2{static_cast<float>(s->w), static_cast<float>(s->h)} : Vector2{};
}

void Text::Configure(const ConfigFields& fields) {
    Graphic::Configure(fields);
    // Each value starts from the current one and goes through its setter, so configuring the same
    // values again does not mark the text dirty.
    std::string t = text_;
    fields.Get("text", t);
    SetText(t);
    int size = fontSize_;
    fields.Get("fontSize", size);
    // Checked before the setter, which would quietly raise the size to 1.
    if (size < 1) fields.Fail("fontSize", "must be at least 1");
    SetFontSize(size);
    bool b = bold_;
    fields.Get("bold", b);
    SetBold(b);
    // Set directly without marking dirty: EnsureRasterized compares the resulting wrap width
    // itself.
    fields.Get("wrap", wrap);
    fields.Get("autoShrink", autoShrink);
    fields.Get("fitEllipse", fitEllipse);
    if (fields.Has("alignment")) {
        std::string a;
        fields.Get("alignment", a);
        if (!ParseTextAlign(a, alignment))
            fields.Fail("alignment", "unknown alignment \"" + a + "\"");
    }
}

}  // namespace engine
