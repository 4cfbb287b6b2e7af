// SetColor: the block colour table, read once from the text resource "color": one line per
// skin, each a "|"-separated list of hexadecimal colours.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "framework/Singleton.h"

class SetColor : public Singleton<SetColor> {
    friend class Singleton<SetColor>;

public:
    /// Skins the game offers (0 to 8); each needs at least kMinColors colours.
    static constexpr int kSkinCount = 9;
    static constexpr int kMinColors = 5;

    std::string txtColor;                                ///< the loaded resource text
    std::map<int, std::vector<engine::Color>> colorDic;  ///< skin number -> colour list
    int temp = 0;                                        ///< next skin number to assign

    /// Loads "color" and fills colorDic. A missing resource, a line with fewer than five
    /// colours or an unreadable entry is logged as an error naming the line, and that skin
    /// gets its built-in palette instead; skins 0 to 8 are always present afterwards.
    void ReadTextInfo();
    /// The same from a text already loaded (what ReadTextInfo does after loading).
    void ReadText(const std::string& text);

    /// "#RRGGBB", "0xRRGGBB", "RRGGBB" or with a fourth alpha byte. Opaque white (logged)
    /// for an unreadable entry.
    static engine::Color HexToColor(const std::string& hex);
    /// As HexToColor; false when the entry is unreadable.
    static bool TryHexToColor(const std::string& hex, engine::Color& out);

    /// The colour list of `skin`; the built-in palette (logged) when the table lacks it.
    const std::vector<engine::Color>& GetColors(int skin);
    /// The built-in palette of a skin (skin numbers outside 0 to 8 wrap around).
    static const std::vector<engine::Color>& DefaultColors(int skin);

private:
    SetColor() = default;
};
