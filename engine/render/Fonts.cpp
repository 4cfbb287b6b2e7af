// Finding the CJK font through fontconfig and opening it through SDL_ttf.
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* kFamily = "WenQuanYi Micro Hei";
constexpr const char* kFileName = "wqy-microhei.ttc";
#endif
constexpr const char* kDebianPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct FontState {
    std::string overridePath;
    std::string resolved;
    bool searched = false;
    bool failedLogged = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
};

FontState& state() {
    // Never destroyed: fonts stay open until the process ends, and static destruction order
    // must not close them under a text still being freed.
    static FontState* s = new FontState;
    return *s;
}

/// fontconfig's file for the family, only if it really is that family's file (fontconfig
/// answers every query with its best substitute).
#ifdef __EMSCRIPTEN__
// The browser build has no fontconfig and ships its font (platform::BundledFontPath).
std::string SearchFontconfig() {
    return {};
}
#else
std::string SearchFontconfig() {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    if (!pat) return found;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            std::string path = reinterpret_cast<const char*>(file);
            if (std::filesystem::path(path).filename() == kFileName) found = path;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    // The answer is kept as a path; fontconfig's configuration is not needed after it.
    FcFini();
    return found;
}
#endif

bool EnsureTtf() {
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
        return false;
    }();
    return ok;
}

}  // namespace

void Fonts::SetFontPath(const std::string& path) {
    FontState& s = state();
    if (path == s.overridePath) return;
    for (auto& [key, font] : s.fonts) TTF_CloseFont(font);
    s.fonts.clear();
    s.overridePath = path;
    s.searched = false;
    s.failedLogged = false;
}

const std::string& Fonts::FontPath() {
    FontState& s = state();
    if (!s.searched) {
        s.searched = true;
        if (!s.overridePath.empty())
            s.resolved = s.overridePath;
        else if (!platform::BundledFontPath().empty())
            s.resolved = platform::BundledFontPath();
        else {
            s.resolved = SearchFontconfig();
            if (s.resolved.empty() && std::filesystem::exists(kDebianPath))
                s.resolved = kDebianPath;
        }
    }
    return s.resolved;
}

TTF_Font* Fonts::Get(int pixelSize, bool bold) {
    if (pixelSize < 1) pixelSize = 1;
    FontState& s = state();
    auto key = std::make_pair(pixelSize, bold);
    auto it = s.fonts.find(key);
    if (it != s.fonts.end()) return it->second;
    if (!EnsureTtf()) return nullptr;
    const std::string& path = FontPath();
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
    if (!font) {
        if (!s.failedLogged) {
            s.failedLogged = true;
            Log::Error("cannot open the UI font \"" + path + "\": " +
                       (path.empty() ? std::string("no font found") : std::string(TTF_GetError())));
        }
        return nullptr;
    }
    if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    s.fonts.emplace(key, font);
    return font;
}

}  // namespace engine
