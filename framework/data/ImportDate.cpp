// Reading and splitting the text files.
#include "framework/data/ImportDate.h"

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

// Loads text files and cuts them into lines, fields and key-text pairs, with one byte-level test
// for UTF-8 whitespace shared by the collapsing and the scanning. GetstrInString and GetDate first
// turn each whitespace run into a separator character and then split at it. GetTexts scans each
// line itself instead, so that the spaces inside a sentence survive. The pair readers keep the
// first entry of a repeated key, and nothing is stored between calls.
size_t ImportDate::WhitespaceAt(const std::string& s, size_t i) {
    // Reading past the end gives 0, so a multi-byte character cut off at the end of the string
    // matches nothing and needs no bounds checks below.
    auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c == 0xC2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;  // NEL, no-break space
    if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;    // ogham space
    if (c == 0xE2 && at(i + 1) == 0x80) {
        const unsigned d = at(i + 2);
        // These are U+2000 to U+200A, the line and paragraph separators U+2028 and U+2029, and the
        // narrow no-break space U+202F.
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    }
    if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;  // medium mathematical space
    if (c == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;  // ideographic space
    return 0;
}

std::string ImportDate::CollapseWhitespace(const std::string& s, char separator) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t n = WhitespaceAt(s, i);
        if (n == 0) {
            out += s[i++];
            continue;
        }
        // The whole run becomes one separator, but separators already in the text stay: with ','
        // the text "a, b" becomes "a,,b", which splits into three fields.
        while (n > 0) {
            i += n;
            n = WhitespaceAt(s, i);
        }
        out += separator;
    }
    return out;
}

static std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(separator, start);
        // The rest is added even when empty: "a,b," gives "a", "b" and "", and an empty string
        // gives one empty part, so the result has at least one element.
        if (at == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

static bool IsBlank(const std::string& line) {
    for (size_t i = 0; i < line.size();) {
        size_t n = ImportDate::WhitespaceAt(line, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::vector<std::string> ImportDate::GetStrs(const std::string& name) {
    std::optional<std::string> text = engine::Resources::LoadText(path + name);
    if (!text) {
        engine::Log::Warning("文件不存在，请查看文件路径是否有误！  " + name);
        return {};
    }
    // Editors on some systems start UTF-8 files with a byte order mark; it is no text.
    if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
    std::vector<std::string> lines = Split(*text, '\n');
    while (lines.size() > 1 && IsBlank(lines.back())) lines.pop_back();
    // At least one line is left even for an empty file, so an empty result means that the load
    // failed.
    return lines;
}

std::vector<std::string> ImportDate::GetstrInString(const std::string& str) {
    return Split(CollapseWhitespace(str, ','), ',');
}

DatePairs ImportDate::GetDate(const std::vector<std::string>* strs) {
    DatePairs pairs;
    if (!strs) {
        engine::Log::Warning("传入参数为null!");
        return pairs;
    }
    for (const std::string& line : *strs) {
        std::vector<std::string> fields = Split(CollapseWhitespace(line, '&'), '&');
        // Leading whitespace collapses to a separator and makes fields[0] empty, so an indented
        // line is skipped as well.
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        if (!pairs.Insert(fields[0], fields[1]))
            engine::Log::Warning("DateFile: key \"" + fields[0] +
                                 "\" appears twice, the first value is kept");
    }
    return pairs;
}

DatePairs ImportDate::GetDate(const std::string& name) {
    if (name.empty()) engine::Log::Warning("文件名为空！");
    std::vector<std::string> lines = GetStrs(name);
    return GetDate(&lines);
}

namespace {

bool IsKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

/// The text as written: outer quotes taken off, escapes turned into their characters.
std::string Unescape(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is consumed as a pair, so two backslashes followed by n give a backslash and
        // the letter n, not a line break. A backslash before any other character stays as written.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

DatePairs ImportDate::GetTexts(const std::vector<std::string>& lines, const std::string& source) {
    DatePairs texts;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        // The line's end: a carriage return and any trailing whitespace.
        size_t end = line.size();
        while (end > 0) {
            size_t k = end - 1;
            // Step back over a whole UTF-8 character before asking whether it is a space.
            while (k > 0 && (static_cast<unsigned char>(line[k]) & 0xC0) == 0x80) --k;
            // The whitespace character must reach exactly to the end; a length of 0 or one that
            // falls short stops the trimming.
            if (WhitespaceAt(line, k) != end - k) break;
            end = k;
        }
        line.resize(end);
        // Only trailing whitespace is gone by now, so an indented '#' is no comment: that line has
        // an empty key and ends in the warning below.
        if (line.empty() || line[0] == '#') continue;
        const std::string where = source + ":" + std::to_string(n + 1);
        size_t keyEnd = 0;
        while (keyEnd < line.size() && WhitespaceAt(line, keyEnd) == 0) ++keyEnd;
        const std::string key = line.substr(0, keyEnd);
        bool keyOk = !key.empty();
        for (char c : key) keyOk = keyOk && IsKeyCharacter(c);
        if (!keyOk) {
            engine::Log::Warning("DateFile: " + where + ": \"" + key +
                                 "\" is no key (letters, digits, '.', '_', '-'), line skipped");
            continue;
        }
        size_t textStart = keyEnd;
        while (textStart < line.size()) {
            const size_t w = WhitespaceAt(line, textStart);
            if (w == 0) break;
            textStart += w;
        }
        // The line's end was trimmed above, so a key followed only by spaces stops here. A text of
        // two double quotes passes and becomes empty in Unescape.
        if (textStart >= line.size()) {
            engine::Log::Warning("DateFile: " + where + ": \"" + key + "\" has no text, skipped");
            continue;
        }
        if (!texts.Insert(key, Unescape(line.substr(textStart))))
            engine::Log::Warning("DateFile: " + where + ": \"" + key +
                                 "\" appears twice, the first text is kept");
    }
    return texts;
}
