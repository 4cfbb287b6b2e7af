// FieldView: what the bot sees of a run, read from the scene as a player reads the screen:
// the blocks with their numbers and pickups, the launcher, the balls' speed and count, and
// the damage one ball contact deals now.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "game/GameTypes.h"

namespace engine {
class Collider;
}

namespace bot {

struct SeenBlock {
    uint64_t id = 0;           ///< the block's instance id (stable while it lives)
    engine::Vector2 centre{};  ///< world position
    float half = 0.0f;         ///< half its edge (a boss is twice as large)
    int count = 0;             ///< the number it still takes
    SpecialType special = SpecialType::none;
    BuffType buff = BuffType::none;
    bool boss = false;
    engine::Collider* collider = nullptr;

    float bottom() const { return centre.y - half; }
};

struct FieldView {
    std::vector<SeenBlock> blocks;
    engine::Vector2 launcher{};   ///< the launcher's pivot: the muzzle turns about it
    float muzzleDistance = 0.0f;  ///< from the pivot to the muzzle, where balls appear
    float ballRadius = 0.08f;
    float ballSpeed = 0.0f;
    int balls = 0;  ///< the run's ball count (maxShootBallCount)
    int firepower = 0;
    float descent = 0.0f;  ///< world units per second the lines move down
    float failY = 0.0f;    ///< a block whose bottom reaches this ends the run
    float stepX = 0.0f;
    int damage = 1;           ///< what one contact of a ball takes off a block now
    float lowestLine = 0.0f;  ///< height of the lowest line container (the damage rule's)

    /// The block whose bottom is lowest (nullptr on an empty field).
    const SeenBlock* Lowest() const;
    /// Height of the lowest block's bottom above the fail line (large on an empty field).
    float Margin() const;
    /// The muzzle's world position when the launcher points `degrees` from straight up
    /// (positive to the left).
    engine::Vector2 MuzzleAt(float degrees) const;

    /// Reads the current scene (the in-game display must be open).
    static FieldView Look();
};

/// The unit direction `degrees` from straight up, positive to the left (the launcher's
/// rotation convention).
engine::Vector2 DirectionOf(float degrees);
/// The launcher-convention angle of `direction` (0 straight up, positive to the left).
float AngleOf(engine::Vector2 direction);

}  // namespace bot
