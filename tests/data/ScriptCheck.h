// Which writing a text is in, for the checks that a screen shows one language only.
#pragma once

#include <cstdint>
#include <regex>
#include <string>

namespace script_check {

/// True when `text` holds a Chinese character or full-width punctuation.
inline bool HasCjk(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t cp = c & (len == 4 ? 0x07 : len == 3 ? 0x0F : 0x1F);
        for (size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF)) return true;
        i += len;
    }
    return false;
}

/// True when `text` holds a Latin word other than the game's name, a number's k/m/b, the
/// version ("v1.0") or a placeholder's digits.
inline bool HasLatinWords(const std::string& text) {
    static const std::regex allowed(R"(Ballstream|\d[kmb]\b|\bv\d+(\.\d+)*)");
    static const std::regex latin("[A-Za-z]");
    return std::regex_search(std::regex_replace(text, allowed, ""), latin);
}

/// The check for a language code: English texts hold no Chinese, Chinese ones no English.
inline bool IsInLanguage(const std::string& text, const std::string& code) {
    if (code == "en") return !HasCjk(text);
    if (code == "zh") return !HasLatinWords(text);
    return true;
}

}  // namespace script_check
