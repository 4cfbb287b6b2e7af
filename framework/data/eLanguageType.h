// eLanguageType: the languages of the text tables.
#pragma once

enum class eLanguageType { English = 0, Chinese = 1, None = 2 };

/// The value's own name ("English", "Chinese", "None"): the folder of its tables.
inline const char* LanguageTypeName(eLanguageType t) {
    switch (t) {
        case eLanguageType::English:
            return "English";
        case eLanguageType::Chinese:
            return "Chinese";
        case eLanguageType::None:
            return "None";
    }
    return "None";
}
