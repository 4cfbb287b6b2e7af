// Clip names and the resource paths they are loaded from, entry by entry in the same order.
#pragma once

#include <array>
#include <string>

struct AudioName {
    inline static const std::string Baseball = "Baseball";
    inline static const std::string Baseball2 = "Baseball2";
    /// Every name, in the order of AudioPath::All.
    static std::array<std::string, 2> All() { return {Baseball, Baseball2}; }
};

struct AudioPath {
    inline static const std::string Baseball = "Audio/Baseball";
    inline static const std::string Baseball2 = "Audio/Baseball2";
    /// Every path, in the order of AudioName::All.
    static std::array<std::string, 2> All() { return {Baseball, Baseball2}; }
};
