// Names of the game's enumerations.
#include "game/GameTypes.h"

// Overloads turn enumerators into fixed names, the argument's type picking the function. Each
// returns a string literal, so callers must not free it and may keep the pointer.
const char* ToString(GameState v) {
    switch (v) {
        case GameState::start:
            return "start";
        case GameState::playing:
            return "playing";
        case GameState::stop:
            return "stop";
        case GameState::failed:
            return "failed";
    }
    // Reached only by a number cast to the enumeration that matches no enumerator, such as 7; the
    // switch has no default to catch it.
    return "?";
}
const char* ToString(BlockType v) {
    switch (v) {
        case BlockType::Cube:
            return "Cube";
        case BlockType::Circle:
            return "Circle";
        case BlockType::Hexagon:
            return "Hexagon";
        case BlockType::none:
            return "none";
    }
    return "?";
}
const char* ToString(BlockType2 v) {
    // Unlike the switches, this test has no "?" result: an out-of-range value such as 5 reads as
    // "Common".
    return v == BlockType2::Boss ? "Boss" : "Common";
}
const char* ToString(SpecialType v) {
    switch (v) {
        case SpecialType::star:
            return "star";
        case SpecialType::ball:
            return "ball";
        case SpecialType::buff:
            return "buff";
        case SpecialType::none:
            return "none";
    }
    // "?" stays distinct from "none", which names the real value 3.
    return "?";
}
const char* ToString(BuffType v) {
    switch (v) {
        case BuffType::BuffIce:
            return "BuffIce";
        case BuffType::BuffSpeed:
            return "BuffSpeed";
        case BuffType::BuffFirePower:
            return "BuffFirePower";
        case BuffType::none:
            return "none";
    }
    return "?";
}
