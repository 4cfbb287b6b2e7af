// Tuning: numbers of the game's rules that a balance experiment may change. Every field holds
// the shipped value; only a tuning file (ballstream --tuning FILE) sets others, so the game as
// shipped never departs from its rules. A file is JSON data, read strictly: one object of the
// keys below, each of its type and within its range; anything else is refused whole.
//
//   {"strengthExponent": 0.8, "reviveRows": 3, "speedPerLevel": 0.4}
#pragma once

#include <string>
#include <vector>

class Tuning {
public:
    /// How a line's value follows the player's lasting strength (the ball count, firepower
    /// and ball-speed levels in GameMain::NumCount). 1, as shipped: in proportion, so every
    /// upgrade is matched by the lines. Below 1 the lasting strength counts by its ratio to a
    /// first run's raised to this power, so upgrades gain ground; the balls picked up during
    /// a run count in full either way. Range 0.1 to 1.
    double strengthExponent = 1.0;
    /// Rows every line is pushed up by a revive (GameMain::Reborn). Range 0 to 9.
    int reviveRows = 5;
    /// Ball speed gained per speed level, world units per second; level 1 is 12.5 whatever
    /// this is. Range 0.01 to 2.
    float speedPerLevel = 0.1f;
    /// The line-value multipliers by line number 1 to 12; empty: the scene's own.
    std::vector<float> KValue;
    /// The level of every upgrade track on a first run, and of a track whose saved level is
    /// missing; the attributes follow from it by the upgrade table (UpgradeTrack): 4 balls,
    /// firepower 1 and ball speed 12.5 at level 1, as shipped. Not read from tuning files.
    int firstLevel = 1;

    /// The ball speed of a speed level: level x 0.1 + 12.4 as shipped.
    float BallSpeedOf(int level) const;
    /// The ball speed at speed level 1 (and of a first run), world units per second.
    static constexpr float kLevelOneBallSpeed = 12.5f;
    /// The shipped formula's constant term: level x 0.1 + 12.4, rounded in that order.
    static constexpr float kShippedSpeedBase = 12.4f;

    /// The tuning in effect: the shipped one unless Set.
    static const Tuning& Current();
    static void Set(const Tuning& tuning);
    /// Back to the shipped numbers.
    static void Reset();
    /// True while every number is the shipped one.
    bool IsShipped() const;

    /// Reads tuning text. False with the reason in `error` (nothing in `out` changes then).
    static bool Parse(const std::string& text, Tuning& out, std::string& error);
    /// Reads a tuning file; the reason names the file.
    static bool Load(const std::string& path, Tuning& out, std::string& error);
};
