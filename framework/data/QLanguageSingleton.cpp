// Language selection.
#include "framework/data/QLanguageSingleton.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/data/GameDateLoad.h"

void QLanguageSingleton::Init() {
    GameDateLoad* load = GameDateLoad::Instance();
    _dicAllLanguage[eLanguageType::Chinese] =
        std::make_shared<const DateTables>(load->LoadLanguage(eLanguageType::Chinese));
    _dicAllLanguage[eLanguageType::English] =
        std::make_shared<const DateTables>(load->LoadLanguage(eLanguageType::English));
    int saved =
        engine::PlayerPrefs::GetInt(_keyLanguageType, static_cast<int>(eLanguageType::Chinese));
    if (saved != static_cast<int>(eLanguageType::English) &&
        saved != static_cast<int>(eLanguageType::Chinese)) {
        engine::Log::Warning("Language: saved value " + std::to_string(saved) +
                             " is no language, using Chinese");
        saved = static_cast<int>(eLanguageType::Chinese);
    }
    ChangeLanguageType(static_cast<eLanguageType>(saved));
}

void QLanguageSingleton::ChangeLanguageType(eLanguageType _Type) {
    auto it = _dicAllLanguage.find(_Type);
    if (it == _dicAllLanguage.end()) {
        engine::Log::Warning(std::string("Language: ") + LanguageTypeName(_Type) +
                             " is not loaded, kept " + LanguageTypeName(_curType));
        return;
    }
    _curType = _Type;
    GameDateLoad::Instance()->_dicAllWords = it->second;
    engine::PlayerPrefs::SetInt(_keyLanguageType, static_cast<int>(_curType));
    engine::PlayerPrefs::Save();
}
