// The game's shared enumerations: run state, block shape and kind, what a block carries,
// and the timed buffs. Their numbers are part of saved and shown data.
#pragma once

enum class GameState { start = 0, playing = 1, stop = 2, failed = 3 };
enum class BlockType { Cube = 0, Circle = 1, Hexagon = 2, none = 3 };
enum class BlockType2 { Common = 0, Boss = 1 };
enum class SpecialType { star = 0, ball = 1, buff = 2, none = 3 };
enum class BuffType { BuffIce = 0, BuffSpeed = 1, BuffFirePower = 2, none = 3 };

/// The largest value of each enumeration (the readers of configured numbers check against it).
constexpr int EnumMax(GameState) {
    return static_cast<int>(GameState::failed);
}
constexpr int EnumMax(BlockType) {
    return static_cast<int>(BlockType::none);
}
constexpr int EnumMax(BlockType2) {
    return static_cast<int>(BlockType2::Boss);
}
constexpr int EnumMax(SpecialType) {
    return static_cast<int>(SpecialType::none);
}
constexpr int EnumMax(BuffType) {
    return static_cast<int>(BuffType::none);
}

/// The name of a value as the state dump writes it ("playing", "star").
const char* ToString(GameState v);
const char* ToString(BlockType v);
const char* ToString(BlockType2 v);
const char* ToString(SpecialType v);
const char* ToString(BuffType v);
