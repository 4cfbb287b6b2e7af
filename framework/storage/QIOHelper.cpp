// QIOHelper: the typed savers and readers over PlayerPrefs, and form-URL escaping.
#include "framework/storage/QIOHelper.h"

#include "engine/prefs/PlayerPrefs.h"

using engine::PlayerPrefs;

// Keeps single values in PlayerPrefs and escapes text so that it can be stored there. The getters
// pass the caller's default straight to the store. The header's object templates send JSON text
// through UrlEncode on the way in and UrlDecode on the way out, so the two must stay exact
// inverses or stored objects stop reading back.
std::string QIOHelper::GetStrDateByKey(const std::string& _Key, const std::string& _DefaultValues) {
    return PlayerPrefs::GetString(_Key, _DefaultValues);
}

void QIOHelper::SaveStrDataByKey(const std::string& _Key, const std::string& _Value) {
    PlayerPrefs::SetString(_Key, _Value);
    PlayerPrefs::Save();
}

int QIOHelper::GetIntDateByKey(const std::string& _Key, int _DefaultValue) {
    return PlayerPrefs::GetInt(_Key, _DefaultValue);
}

void QIOHelper::SaveIntDataByKey(const std::string& _Key, int _Value) {
    PlayerPrefs::SetInt(_Key, _Value);
    PlayerPrefs::Save();
}

float QIOHelper::GetFloatDateByKey(const std::string& _Key, float _DefaultValue) {
    return PlayerPrefs::GetFloat(_Key, _DefaultValue);
}

void QIOHelper::SaveFloatDataByKey(const std::string& _Key, float _Value) {
    PlayerPrefs::SetFloat(_Key, _Value);
    PlayerPrefs::Save();
}

void QIOHelper::DeleteData(const std::string& _Key) {
    PlayerPrefs::DeleteKey(_Key);
}

void QIOHelper::DeleteAllData() {
    PlayerPrefs::DeleteAll();
}

std::string QIOHelper::UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up give c >> 4 a value of 8 to 15; as a negative char
        // they would index before hex. 0xE4 becomes %E4.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

namespace {
// Gives -1 for a non-digit, which UrlDecode tests before combining two values.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string QIOHelper::UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // %2B gives 2 * 16 + 11 = 43, a plus sign; the skip of two leaves the loop's own ++i
            // to step past the last digit.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
