// Text: a UI label drawn with the CJK font, placed in its object's rect by its alignment.
// The text is rasterised (white, then tinted by the colour) only when its text, size, weight
// or wrap width changes, so colour changes and fades cost nothing and a number's picture is
// remade only when the number changes. One font size unit is one UI unit.
//
// Prefab fields: the Graphic fields and {"text": "", "fontSize": 40, "alignment": "center" |
// "left" | "right" | "top" | "bottom" | "topLeft" | "topRight" | "bottomLeft" | "bottomRight" |
// (also "upperLeft"... and "middleLeft"...), "bold": false, "wrap": false (wrap at the rect's
// width), "autoShrink": false (scale down to fit the rect), "fitEllipse": false (with
// autoShrink: scale the letters' own outline down to fit inside the ellipse that the rect
// encloses, centred on it; for numbers on round and six-sided blocks)}.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

struct SDL_Surface;

namespace engine {

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

/// Parses an alignment name ("center", "topLeft", "upperLeft", "middleRight"...); false if
/// the name is unknown.
bool ParseTextAlign(const std::string& name, TextAlign& out);

class Text : public Graphic {
    BS_COMPONENT(Text)
public:
    const std::string& text() const { return text_; }
    void SetText(const std::string& t);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    bool bold() const { return bold_; }
    void SetBold(bool b);
    TextAlign alignment = TextAlign::Center;
    bool wrap = false;
    bool autoShrink = false;
    bool fitEllipse = false;

    /// Where the letters' pixels lie in the rasterised picture (pixels, y down); empty for an
    /// empty picture.
    struct InkBox {
        int x = 0, y = 0, w = 0, h = 0;
    };
    const InkBox& inkBox() const;

    /// Rasterises now if anything that shapes the picture changed. Returns the picture (white
    /// on transparent, 1 pixel = 1 UI unit) or nullptr for empty text or a missing font.
    SDL_Surface* EnsureRasterized();
    /// Bumped on every rasterisation; the renderer remakes its texture when it changes.
    uint64_t rasterVersion() const { return rasterVersion_; }
    /// How many times this component rasterised its text.
    int rasterizations() const { return rasterizations_; }
    /// The rasterised text's size in UI units (rasterising if needed).
    Vector2 preferredSize();

    void Configure(const ConfigFields& fields) override;

private:
    std::string text_;
    int fontSize_ = 40;
    bool bold_ = false;
    bool dirty_ = true;
    int rasterWrap_ = -1;
    TextAlign rasterAlign_ = TextAlign::Center;
    std::shared_ptr<SDL_Surface> surface_;
    mutable InkBox ink_;  ///< of surface_, once inkKnown_
    mutable bool inkKnown_ = false;
    uint64_t rasterVersion_ = 0;
    int rasterizations_ = 0;
};

}  // namespace engine
