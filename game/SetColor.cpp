// The block colour table: parsing of the "color" resource with a built-in palette for every
// skin that the resource lacks or spells wrongly.
#include "game/SetColor.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

namespace {

/// Removes every occurrence of `what` from `s`.
void EraseAll(std::string& s, const std::string& what) {
    // The search resumes at the point of the cut, so neighbouring occurrences go as well:
    // "##3DDC97" becomes "3DDC97".
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

/// One byte from up to two hex digits with spaces around them; false on anything else.
bool ParseByte(const std::string& piece, int& out) {
    std::string t = Trim(piece);
    if (t.empty() || t.size() > 2) return false;
    // Digits are gathered high one first: "3D" gives 3 * 16 + 13 = 61, and a lone "F" gives 15.
    // `out` is written only after the whole piece has passed, so a failed call leaves it alone.
    int v = 0;
    for (char c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 +
            (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    out = v;
    return true;
}

// Empty pieces are kept and the result has at least one piece: "a|" gives "a" and "". In ReadText
// an empty entry therefore fails as a colour instead of vanishing.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = s.find(sep); at != std::string::npos; at = s.find(sep, start)) {
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

// Meant for the well-formed literals of the palette table, so the parse result is not looked at.
engine::Color Hex(const char* hex) {
    engine::Color c;
    SetColor::TryHexToColor(hex, c);
    return c;
}

}  // namespace

// Works on a copy stripped of its prefix, so each accepted spelling is cut at the same offsets.
// `out` is assigned only after the bytes have parsed; HexToColor counts on that to keep its white
// on failure.
bool SetColor::TryHexToColor(const std::string& hex, engine::Color& out) {
    std::string s = hex;
    EraseAll(s, "0x");
    EraseAll(s, "#");
    if (s.size() < 6) return false;
    int r = 0, g = 0, b = 0, a = 255;
    if (!ParseByte(s.substr(0, 2), r) || !ParseByte(s.substr(2, 2), g) ||
        !ParseByte(s.substr(4, 2), b))
        return false;
    // Alpha is read only when exactly eight characters remain; with six it stays 255, fully
    // opaque.
    if (s.size() == 8 && !ParseByte(s.substr(6, 2), a)) return false;
    // Bytes are scaled to 0.0 to 1.0: "#FF5A5A" gives red 1.0, and green and blue 90 / 255, about
    // 0.353.
    out = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
           static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    return true;
}

engine::Color SetColor::HexToColor(const std::string& hex) {
    engine::Color c = engine::Color::white();
    if (!TryHexToColor(hex, c)) engine::Log::Error("颜色格式错误：" + hex);
    return c;
}

void SetColor::ReadTextInfo() {
    std::optional<std::string> text = engine::Resources::LoadText("color");
    if (!text) engine::Log::Error("没有找到颜色资源：color");
    // A missing resource becomes empty text and is still passed on, because ReadText is what fills
    // in the built-in palettes.
    txtColor = text.value_or("");
    ReadText(txtColor);
}

void SetColor::ReadText(const std::string& text) {
    std::vector<std::string> lines = text.empty() ? std::vector<std::string>{} : Split(text, '\n');
    // A final line feed is what most editors write; it ends the last line, not a skin.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Carriage-return line endings would otherwise swallow the last entry's alpha.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The number is taken before the line is judged, so a bad line still uses up its skin and
        // the lines after it keep theirs.
        const int skin = temp++;
        const std::string where = "color 第" + std::to_string(i + 1) + "行";
        std::vector<engine::Color> colors;
        bool ok = true;
        // One unreadable entry gives up the whole line, so a skin never mixes its own colours with
        // built-in ones. An empty line or a trailing "|" ends here too.
        for (const std::string& entry : Split(line, '|')) {
            engine::Color c;
            if (!TryHexToColor(entry, c)) {
                engine::Log::Error(where + "：无法读取颜色 \"" + entry + "\"，使用默认颜色");
                ok = false;
                break;
            }
            colors.push_back(c);
        }
        if (ok && colors.size() < static_cast<size_t>(kMinColors)) {
            engine::Log::Error(where + "：颜色少于" + std::to_string(kMinColors) +
                               "个，使用默认颜色");
            ok = false;
        }
        // Colours beyond the minimum are kept: a line of seven valid entries stores all seven.
        colorDic[skin] = ok ? colors : DefaultColors(skin);
    }
    for (int skin = 0; skin < kSkinCount; ++skin) {
        if (colorDic.count(skin)) continue;
        engine::Log::Error("color 第" + std::to_string(skin + 1) + "行：缺少皮肤" +
                           std::to_string(skin) + "，使用默认颜色");
        colorDic[skin] = DefaultColors(skin);
    }
}

// Returns a reference into the table, or into the static palettes when the skin is absent; the
// fallback is not stored, so each such call logs again.
const std::vector<engine::Color>& SetColor::GetColors(int skin) {
    auto it = colorDic.find(skin);
    if (it != colorDic.end()) return it->second;
    engine::Log::Error("没有皮肤的颜色：" + std::to_string(skin) + "，使用默认颜色");
    return DefaultColors(skin);
}

const std::vector<engine::Color>& SetColor::DefaultColors(int skin) {
    // The same palettes as the shipped resource: calm at index 0 (a block almost spent), hot
    // at index 4 (a block holding half its line or more).
    static const std::vector<std::vector<engine::Color>> palettes = [] {
        const char* table[kSkinCount][kMinColors] = {
            {"#3DDC97", "#4DC3FF", "#9D8CFF", "#FF6FB5", "#FF5A5A"},
            {"#5CE1E6", "#38B6FF", "#5B8CFF", "#9D6BFF", "#D46BFF"},
            {"#FFE066", "#FFC145", "#FF9A3D", "#FF6A4D", "#FF3D6E"},
            {"#B8F35A", "#5BE7A9", "#FFD93D", "#FF9F43", "#FF5C8A"},
            {"#00F5D4", "#00BBF9", "#7B8CFF", "#C77DFF", "#F15BB5"},
            {"#A0E426", "#4CD964", "#FFCF3F", "#FF8E3C", "#FF4D4D"},
            {"#C8F4FF", "#8FE3FF", "#5CC8FF", "#5A9BFF", "#8A7DFF"},
            {"#FFB3E0", "#FF8AC8", "#FF5CAD", "#F0409A", "#C93CFF"},
            {"#6BFFB8", "#FFE45C", "#FF9C41", "#FF4F79", "#D94CFF"},
        };
        std::vector<std::vector<engine::Color>> out;
        for (const auto& row : table) {
            std::vector<engine::Color> list;
            for (const char* hex : row) list.push_back(Hex(hex));
            out.push_back(list);
        }
        return out;
    }();
    // The remainder of a negative number is negative in C++, hence the added kSkinCount: -1
    // becomes -1 + 9 = 8, and 10 becomes 1.
    int i = ((skin % kSkinCount) + kSkinCount) % kSkinCount;
    return palettes[static_cast<size_t>(i)];
}
