// Reading and splitting the text files.
#include "framework/data/ImportDate.h"

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

size_t ImportDate::WhitespaceAt(const std::string& s, size_t i) {
    auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c == 0xC2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;  // NEL, no-break space
    if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;    // ogham space
    if (c == 0xE2 && at(i + 1) == 0x80) {
        const unsigned d = at(i + 2);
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
