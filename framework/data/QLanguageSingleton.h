// QLanguageSingleton: loads the text tables of every language, selects one and remembers
// the choice in the preference store under "_keyLanguageType".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/Singleton.h"
#include "framework/data/InsertionMap.h"
#include "framework/data/eLanguageType.h"

class QLanguageSingleton : public Singleton<QLanguageSingleton> {
    friend class Singleton<QLanguageSingleton>;
    QLanguageSingleton() = default;

public:
    /// Loads Chinese then English and selects the saved language (default Chinese).
    void Init();
    /// Selects a loaded language, hands its tables to GameDateLoad, saves and flushes the
    /// choice. A language that was not loaded is refused with a warning.
    void ChangeLanguageType(eLanguageType _Type);

    eLanguageType _curType = eLanguageType::None;
    std::map<eLanguageType, std::shared_ptr<const DateTables>> _dicAllLanguage;
    std::string _keyLanguageType = "_keyLanguageType";
};
