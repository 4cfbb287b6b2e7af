// Clip names and the resource paths they are loaded from, entry by entry in the same order.
#pragma once

#include <array>
#include <string>

struct AudioName {
    inline static const std::string Baseball = "Baseball";
    inline static const std::string Baseball2 = "Baseball2";  ///< a ball hits a block
    inline static const std::string Break = "Break";          ///< a block breaks
    inline static const std::string Pickup = "Pickup";        ///< a star or a ball is collected
    inline static const std::string Buff = "Buff";            ///< a timed buff starts
    inline static const std::string Fail = "Fail";            ///< the run fails
    inline static const std::string Tap = "Tap";              ///< a button is tapped
    inline static const std::string Music = "Music";          ///< the background loop
    /// Every name, in the order of AudioPath::All.
    static std::array<std::string, 8> All() {
        return {Baseball, Baseball2, Break, Pickup, Buff, Fail, Tap, Music};
    }
};

struct AudioPath {
    inline static const std::string Baseball = "Audio/Baseball";
    inline static const std::string Baseball2 = "Audio/Baseball2";
    inline static const std::string Break = "Audio/Break";
    inline static const std::string Pickup = "Audio/Pickup";
    inline static const std::string Buff = "Audio/Buff";
    inline static const std::string Fail = "Audio/Fail";
    inline static const std::string Tap = "Audio/Tap";
    inline static const std::string Music = "Audio/Music";
    /// Every path, in the order of AudioName::All.
    static std::array<std::string, 8> All() {
        return {Baseball, Baseball2, Break, Pickup, Buff, Fail, Tap, Music};
    }
};
