// UpgradeTrack: the three upgrade tracks (ball count, firepower, ball speed) as one table: the
// record's level and its saved key, what the next level costs, what a level gives, what the
// screens show, and the last level. The controller, the settlement and upgrade screens and the
// bot all read this table, and Buy is the one way a level is bought.
#pragma once

#include <array>

class GameMain;

/// The tracks, numbered as GameMain::IsUpgrade takes them.
enum class UpgradeId { Count = 1, Fire = 2, Speed = 3 };

struct UpgradeTrack {
    UpgradeId id;
    const char* levelKey;           ///< the saved key of the level ("ballCountLevel")
    int GameMain::*level;           ///< the level in the record
    int (*costAt)(int level);       ///< stars the next level costs at `level`
    void (*apply)(GameMain& game);  ///< sets the attribute the current level gives
    int GameMain::*shown;           ///< the number the screens show for the track
    int limit;                      ///< the last level; nothing is bought past it

    int Level(const GameMain& game) const;
    /// Stars the next level costs now.
    int Cost(const GameMain& game) const;
    /// The balance pays the next level and there is one (GameMain::IsUpgrade's test).
    bool CanBuy(const GameMain& game) const;
    /// Buys the next level when CanBuy (asked through GameMain::IsUpgrade, which records the
    /// answer): stores the lowered balance and the raised level in one transaction, then
    /// applies both and the level's attribute. False, with nothing changed, when the balance
    /// is short, the level is the last, or the store refused the write (logged).
    bool Buy(GameMain& game) const;

    /// The three tracks in the screens' order: ball count, firepower, ball speed.
    static const std::array<UpgradeTrack, 3>& All();
    /// The track of `upId`: 1 ball count, 2 firepower, any other number ball speed.
    static const UpgradeTrack& Of(int upId);
    static const UpgradeTrack& Of(UpgradeId id) { return Of(static_cast<int>(id)); }

    /// What a level gives: balls per volley (level + 3), damage per hit (the level), and the
    /// ball speed of the tuning in effect (level x 0.1 + 12.4 as shipped).
    static int BallCountOf(int level);
    static int FirepowerOf(int level);
    static float BallSpeedOf(int level);
};
