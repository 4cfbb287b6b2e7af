// The languages: their list, their texts, the choice of one and the lookups.
#include "framework/data/QLanguageSingleton.h"

#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/data/ImportDate.h"
#include "framework/data/QLanguageKey.h"

namespace {

/// The list the game falls back on when its file cannot be read.
std::vector<QLanguageInfo> BuiltInLanguages() {
    return {{eLanguageType::English, "en", "English", "EN", "English"},
            {eLanguageType::Chinese, "zh", "Chinese", "中", "中文"}};
}

// Accepts 1 to 32 ASCII characters: lowercase letters and digits, plus capitals and '_' when
// `lowerOnly` is false. The folder name becomes part of a resource path, so a '/' or '.' in it has
// to fail here. The code must be lowercase because FromTag compares it with a lowercased tag.
bool IsPlainName(const std::string& s, bool lowerOnly) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        const bool lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
        const bool upper = c >= 'A' && c <= 'Z';
        if (!(lower || digit || (!lowerOnly && (upper || c == '_')))) return false;
    }
    return true;
}

/// The words of `text` split at whitespace, at most `count` of them; the last one takes the
/// rest of the text.
std::vector<std::string> Words(const std::string& text, size_t count) {
    // With count 4, "1 Chinese ZH Two Words" gives "1", "Chinese", "ZH" and "Two Words". Trailing
    // whitespace stays in that last piece. A text with fewer words gives a shorter list, which the
    // caller detects by its size.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size() && words.size() < count) {
        // WhitespaceAt gives the byte length of the whitespace at `i`, or 0 for none, so the step
        // can be longer than one byte.
        while (i < text.size() && ImportDate::WhitespaceAt(text, i))
            i += ImportDate::WhitespaceAt(text, i);
        if (i >= text.size()) break;
        if (words.size() + 1 == count) {
            words.push_back(text.substr(i));
            break;
        }
        size_t end = i;
        while (end < text.size() && !ImportDate::WhitespaceAt(text, end)) ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

}  // namespace

void QLanguageSingleton::LoadLanguageList() {
    languages_.clear();
    const std::string source = ImportDate::path + languageListName;
    const DatePairs lines = ImportDate::GetTexts(ImportDate::GetStrs(languageListName), source);
    for (const auto& [code, rest] : lines) {
        // "<code> <number> <folder> <label> <name>": the name may hold spaces.
        const std::vector<std::string> w = Words(rest, 4);
        QLanguageInfo info;
        int number = -1;
        // `number` stays -1 unless every check passes, so the single test further down rejects all
        // malformed lines.
        if (w.size() == 4 && IsPlainName(code, true) && IsPlainName(w[1], false)) {
            try {
                // std::stoi stops quietly at the first non-digit: "12ab" yields 12 with `used` 2,
                // which differs from the length 4 and is refused. Text without digits and values
                // too large for an int throw instead.
                size_t used = 0;
                number = std::stoi(w[0], &used);
                if (used != w[0].size()) number = -1;
            } catch (const std::exception&) {
                number = -1;
            }
        }
        // The earlier line keeps a number that two lines claim. Numbers are what the preferences
        // store, so each must stand for one language.
        bool taken = false;
        for (const QLanguageInfo& l : languages_)
            taken = taken || l.code == code || static_cast<int>(l.type) == number;
        // 2 is reserved for None, which means "no language" throughout. Numbers without an
        // enumerator, such as 3, pass: the enum's underlying type is int, so the cast keeps the
        // value.
        if (number < 0 || number == static_cast<int>(eLanguageType::None) || taken) {
            engine::Log::Warning("DateFile: " + source + ": the language \"" + code +
                                 "\" needs a code, a free number (not 2), a folder name, a "
                                 "label and a name; left out");
            continue;
        }
        info.type = static_cast<eLanguageType>(number);
        info.code = code;
        info.folder = w[1];
        info.label = w[2];
        info.name = w[3];
        languages_.push_back(std::move(info));
    }
    // Guarantees at least one entry, which Init relies on when it takes languages_.front().
    if (languages_.empty()) {
        engine::Log::Warning("DateFile: no language in " + source + ", using English and Chinese");
        languages_ = BuiltInLanguages();
    }
}

// Merges the tables into one catalogue. Insert refuses a key that is already present, so the order
// of textTableNames decides which of two duplicates is shown.
QTextCatalogue QLanguageSingleton::LoadTexts(const QLanguageInfo& language) const {
    QTextCatalogue all;
    for (const std::string& table : textTableNames) {
        const std::string name = language.folder + "/" + table;
        const DatePairs texts =
            ImportDate::GetTexts(ImportDate::GetStrs(name), ImportDate::path + name);
        for (const auto& [key, text] : texts)
            if (!all.Insert(key, text))
                engine::Log::Warning("DateFile: " + ImportDate::path + name + ": \"" + key +
                                     "\" is also in another table of " + language.folder +
                                     ", the first text is kept");
    }
    return all;
}

// The list must be loaded before the catalogues, and both before any choice, since Find and
// FromTag accept only a language present in both. Every listed language gets a catalogue, even an
// empty one, so Current() is not null after a successful selection here. All three routes go
// through UseLanguage, which leaves the saved choice untouched.
void QLanguageSingleton::Init(const std::string& sessionTag) {
    LoadLanguageList();
    _dicAllLanguage.clear();
    for (const QLanguageInfo& l : languages_)
        _dicAllLanguage[l.type] = std::make_shared<const QTextCatalogue>(LoadTexts(l));

    // A session's language, given on the command line.
    if (!sessionTag.empty()) {
        const eLanguageType t = FromTag(sessionTag);
        if (t != eLanguageType::None) {
            UseLanguage(t);
            engine::Log::Info("Language: " + Current()->code + " for this session (--lang)");
            return;
        }
        std::string known;
        for (const QLanguageInfo& l : languages_) known += (known.empty() ? "" : ", ") + l.code;
        engine::Log::Warning("Language: --lang " + sessionTag + " names no language (" + known +
                             "), not used");
    }
    // The player's own choice.
    if (engine::PlayerPrefs::HasKey(_keyLanguageType)) {
        const int saved = engine::PlayerPrefs::GetInt(_keyLanguageType, -1);
        // The stored number may name a language that has since left the list. Find returns nullptr
        // for it, and the system's language is used.
        if (Find(static_cast<eLanguageType>(saved))) {
            UseLanguage(static_cast<eLanguageType>(saved));
            return;
        }
        engine::Log::Warning("Language: saved value " + std::to_string(saved) +
                             " is no language, using the system's");
    }
    // The system's language: Chinese for a "zh" tag, English otherwise.
    const std::string tag = engine::platform::PreferredLanguage();
    eLanguageType t = FromTag(tag);
    // For example "fr_FR" with no "fr" line gives None, then English if it is listed, otherwise
    // the first language of the list.
    if (t == eLanguageType::None)
        t = Find(eLanguageType::English) ? eLanguageType::English : languages_.front().type;
    UseLanguage(t);
    engine::Log::Info("Language: " + Current()->code + ", from the system's \"" + tag + "\"");
}

// Needs both the list entry and its catalogue. The pointer refers into languages_, so it holds
// only until LoadLanguageList rebuilds that vector.
const QLanguageInfo* QLanguageSingleton::Find(eLanguageType type) const {
    if (!_dicAllLanguage.count(type)) return nullptr;
    for (const QLanguageInfo& l : languages_)
        if (l.type == type) return &l;
    return nullptr;
}

const QLanguageInfo* QLanguageSingleton::Current() const {
    return Find(_curType);
}

// Common path of UseLanguage and ChangeLanguageType. The check comes before any assignment, so a
// refused language leaves the current one and its number words as they were.
bool QLanguageSingleton::Select(eLanguageType type) {
    const QLanguageInfo* info = Find(type);
    if (!info) {
        engine::Log::Warning(std::string("Language: ") + LanguageTypeName(type) +
                             " is not loaded, kept " + LanguageTypeName(_curType));
        return false;
    }
    // Must precede the GetText calls below, which look in the catalogue of _curType. missing_ is
    // cleared before them too, so a gap among the number words counts for the new language.
    _curType = type;
    missing_.clear();
    numbers_.thousand = GetText(QLanguageKey::NumThousand);
    numbers_.million = GetText(QLanguageKey::NumMillion);
    numbers_.billion = GetText(QLanguageKey::NumBillion);
    numbers_.decimal = GetText(QLanguageKey::NumDecimal);
    engine::platform::SetPageLanguage(info->code);
    // Comes last because the callback rewrites prices and other texts using numbers_ and _curType.
    if (afterSelect) afterSelect();
    return true;
}

void QLanguageSingleton::UseLanguage(eLanguageType _Type) {
    Select(_Type);
}

void QLanguageSingleton::ChangeLanguageType(eLanguageType _Type) {
    if (!Select(_Type)) return;
    // Reached only after a successful selection, so a refused language never overwrites the stored
    // one. Init reads this same integer back.
    engine::PlayerPrefs::SetInt(_keyLanguageType, static_cast<int>(_curType));
    engine::PlayerPrefs::Save();
    engine::Log::Info("Language: " + Current()->code + ", the player's choice");
}

// Only looks: unlike GetText, it records no missing key and logs nothing.
bool QLanguageSingleton::HasText(const std::string& key) const {
    for (const auto& [type, texts] : _dicAllLanguage)
        if (texts->Contains(key)) return true;
    return false;
}

// Searches the current catalogue, then the others in list order, then falls back to the key. The
// returned reference points into a catalogue or into lastResort_, whose map nodes do not move when
// later keys are added. Running Init again replaces the catalogues and ends the references into
// them.
const std::string& QLanguageSingleton::GetText(const std::string& key) {
    if (_dicAllLanguage.empty()) {
        // Nothing loaded (a screen built without the start-up): the key, said once.
        if (!warnedUnloaded_)
            engine::Log::Warning("Language: texts asked for before any language was loaded");
        warnedUnloaded_ = true;
        return lastResort_.emplace(key, key).first->second;
    }
    auto cur = _dicAllLanguage.find(_curType);
    if (cur != _dicAllLanguage.end())
        if (const std::string* text = cur->second->Find(key)) return *text;
    // `cur` is the end when languages are loaded but none is selected yet. No language lacks the
    // key then, so nothing is recorded.
    if (cur != _dicAllLanguage.end()) {
        bool seen = false;
        for (const std::string& m : missing_) seen = seen || m == key;
        if (!seen) missing_.push_back(key);
    }
    // insert reports whether this pair of language and key is new, so a text requested every frame
    // logs once. Unlike missing_, reported_ is kept across selections, and switching back does not
    // repeat the messages.
    const bool first = reported_.insert({static_cast<int>(_curType), key}).second;
    for (const QLanguageInfo& l : languages_) {
        auto other = _dicAllLanguage.find(l.type);
        if (l.type == _curType || other == _dicAllLanguage.end()) continue;
        if (const std::string* text = other->second->Find(key)) {
            if (first && cur != _dicAllLanguage.end())
                engine::Log::Warning("Language: no " + Current()->folder + " text for \"" + key +
                                     "\", showing the " + l.folder + " one");
            return *text;
        }
    }
    if (first)
        engine::Log::Error("Language: no text for \"" + key +
                           "\" in any language, showing the key");
    return lastResort_.emplace(key, key).first->second;
}

// Works in one pass: inserted arguments are not scanned again, so an argument containing "{1}"
// appears literally.
std::string QLanguageSingleton::Format(const std::string& key,
                                       const std::vector<std::string>& args) {
    const std::string& text = GetText(key);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // Needs at least one digit and a closing brace. `j - i` counts the brace and the
            // digits, so "{999}" gives 4 and passes, while "{1234}" gives 5 and is copied as it
            // stands. The limit also keeps std::stoul within range.
            if (j > i + 1 && j < text.size() && text[j] == '}' && j - i <= 4) {
                const size_t n = std::stoul(text.substr(i + 1, j - i - 1));
                if (n < args.size()) {
                    out += args[n];
                    // Leaves `i` on the '}', which the loop's own increment then skips.
                    i = j;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

std::string QLanguageSingleton::FormatPrice(float price) {
    // Rounding to whole cents absorbs float error: 1.99 becomes 199, then "1" and 99. 6 becomes
    // 600 and shows no decimals.
    const long long cents = std::llround(static_cast<double>(price) * 100.0);
    std::string number = std::to_string(cents / 100);
    if (cents % 100 != 0) {
        // The padding keeps two digits: 1.05 is 105 cents, so 5 is written as "05". 2.5 gives
        // "2.50".
        const long long frac = std::llabs(cents % 100);
        number += numbers_.decimal + (frac < 10 ? "0" : "") + std::to_string(frac);
    }
    return Format(QLanguageKey::Price, {number});
}

// Wraps around: with two languages and the second current, (1 + 1) % 2 selects the first. With
// none selected it returns the first loaded one, and with none loaded the current value.
eLanguageType QLanguageSingleton::NextLanguage() const {
    std::vector<eLanguageType> loaded;
    for (const QLanguageInfo& l : languages_)
        if (_dicAllLanguage.count(l.type)) loaded.push_back(l.type);
    if (loaded.empty()) return _curType;
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] == _curType) return loaded[(i + 1) % loaded.size()];
    return loaded.front();
}

// "zh_CN.UTF-8" stops at '_' and leaves "zh"; "EN-gb" leaves "en". An empty tag, or one starting
// with a separator, gives None.
eLanguageType QLanguageSingleton::FromTag(const std::string& tag) const {
    std::string primary;
    for (char c : tag) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char first.
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (primary.empty()) return eLanguageType::None;
    for (const QLanguageInfo& l : languages_)
        if (l.code == primary && _dicAllLanguage.count(l.type)) return l.type;
    return eLanguageType::None;
}
