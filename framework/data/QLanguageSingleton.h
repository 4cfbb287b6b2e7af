// QLanguageSingleton: the game's languages and their texts. It reads the list of languages
// ("DateFile/Languages") and, for each, its text tables ("DateFile/<folder>/<table>"), picks
// the language to show (the player's saved choice under "_keyLanguageType", else the
// system's), hands out texts by key and rewrites the texts on screen (QLanguageText) and the
// page's own texts in the browser when the language changes.
//
//   QLanguageSingleton* lang = QLanguageSingleton::Instance();
//   lang->GetText(QLanguageKey::SkinInUse);                    // "使用中" or "Equipped"
//   lang->Format(QLanguageKey::SignInDay, {"3"});               // "第3天" or "Day 3"
//   lang->ChangeLanguageType(eLanguageType::English);           // the player's choice, saved
//
// A key that the current language lacks falls back to the other languages in list order and
// then to the key itself, so a screen never shows an empty label; each gap is logged once.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Singleton.h"
#include "framework/data/InsertionMap.h"
#include "framework/data/eLanguageType.h"

/// One line of the language list.
struct QLanguageInfo {
    eLanguageType type = eLanguageType::None;  ///< the number saved for it
    std::string code;                          ///< "en", "zh": matched against system tags
    std::string folder;                        ///< "English": its tables' folder under DateFile/
    std::string label;                         ///< short label of the language switch ("EN")
    std::string name;                          ///< its name in itself ("English", "中文")
};

/// The texts of one language: key -> text, every table merged.
using QTextCatalogue = DatePairs;

/// How numbers are written in a language (from its "num.*" texts).
struct QNumberStyle {
    std::string thousand = "k";  ///< suffix of 12.3k
    std::string million = "m";
    std::string billion = "b";
    std::string decimal = ".";  ///< the decimal point
};

class QLanguageSingleton : public Singleton<QLanguageSingleton> {
    friend class Singleton<QLanguageSingleton>;
    QLanguageSingleton() = default;

public:
    /// The text tables of every language, in this order; a table's file may be missing (its
    /// texts then come from another language).
    inline static const std::vector<std::string> textTableNames = {
        "Common", "Menu", "Skins", "SignIn", "Shop", "Run", "Results", "Host", "Notices", "Page"};
    /// The resource with the list of languages.
    inline static const std::string languageListName = "Languages";
    /// Runs after every selection of a language, once its texts are in effect: the bound
    /// texts write themselves anew. QLanguageText, which reads these tables, sets it (so the
    /// tables know nothing of the widgets that show them).
    inline static void (*afterSelect)() = nullptr;

    /// Loads the language list and every language's tables, then selects: the session's
    /// language `sessionTag` (--lang) if it names a listed one, else the saved choice, else
    /// the system's language (Chinese for a "zh" tag, otherwise English). A system or session
    /// language is shown without being stored: only the player's own choice is saved.
    void Init(const std::string& sessionTag = {});
    /// The player's choice: selects a loaded language, saves and flushes it under
    /// "_keyLanguageType", and refreshes every text on screen. A language that was not loaded
    /// is refused with a warning.
    void ChangeLanguageType(eLanguageType _Type);
    /// Selects a loaded language for this process only (nothing saved).
    void UseLanguage(eLanguageType _Type);

    /// True when some language has a text for `key`.
    bool HasText(const std::string& key) const;
    /// The current language's text of `key`; see the fallback above.
    const std::string& GetText(const std::string& key);
    /// GetText with each "{n}" replaced by `args[n]` ("{n}" with no argument stays).
    std::string Format(const std::string& key, const std::vector<std::string>& args);
    /// A price as the current language shows it: "¥6", "CN¥1.99" (no decimals when whole).
    std::string FormatPrice(float price);
    /// The current language's number words, the defaults before Init.
    const QNumberStyle& Numbers() const { return numbers_; }

    /// The listed languages, in list order (empty before Init).
    const std::vector<QLanguageInfo>& Languages() const { return languages_; }
    /// The current language's line of the list, or nullptr before one is selected.
    const QLanguageInfo* Current() const;
    /// The language after the current one in list order (the switch's next press).
    eLanguageType NextLanguage() const;
    /// The listed language that a locale tag names ("zh_CN.UTF-8", "en-GB", "zh"): the one
    /// whose code is the tag's first part, case ignored; None when no listed code matches.
    eLanguageType FromTag(const std::string& tag) const;
    /// Keys asked for that the current language lacked since it was selected, in order.
    const std::vector<std::string>& MissingKeys() const { return missing_; }

    eLanguageType _curType = eLanguageType::None;
    /// The texts loaded for each language.
    std::map<eLanguageType, std::shared_ptr<const QTextCatalogue>> _dicAllLanguage;
    std::string _keyLanguageType = "_keyLanguageType";

private:
    void LoadLanguageList();
    QTextCatalogue LoadTexts(const QLanguageInfo& language) const;
    bool Select(eLanguageType type);
    const QLanguageInfo* Find(eLanguageType type) const;

    std::vector<QLanguageInfo> languages_;
    QNumberStyle numbers_;
    std::vector<std::string> missing_;
    std::set<std::pair<int, std::string>> reported_;  ///< (language, key) gaps logged
    bool warnedUnloaded_ = false;
    std::map<std::string, std::string> lastResort_;  ///< keys shown as themselves
};
