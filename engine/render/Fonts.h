// The UI font: WenQuanYi Micro Hei (wqy-microhei.ttc, face 0), found through fontconfig or
// set by path, opened through SDL_ttf once per size and weight.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts {
public:
    /// Uses this font file instead of searching for one ("" returns to the search).
    static void SetFontPath(const std::string& path);
    /// The font file in use: the path set, else fontconfig's file for "WenQuanYi Micro Hei",
    /// else the Debian location. "" when none can be found.
    static const std::string& FontPath();
    /// The font at `pixelSize` (bold by SDL_ttf's emboldening), opened once; nullptr with an
    /// error logged once when the font cannot be opened.
    static TTF_Font* Get(int pixelSize, bool bold);
};

}  // namespace engine
