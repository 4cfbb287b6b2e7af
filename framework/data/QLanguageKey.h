// QLanguageKey: the keys of texts in the language tables.
#pragma once

#include <string>

struct QLanguageKey {
    inline static const std::string Hello = "hello";
};
