// The upgrade table and the purchase of a level.
#include "game/UpgradeTrack.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/Tuning.h"

// Describes each upgrade as a row of data, so that one set of methods prices and buys all three. A
// row holds member pointers into GameMain and plain functions; Level reads the record through
// them, Cost feeds that level to the price function, and CanBuy compares the result with the
// stars. Buy goes through GameMain::IsUpgrade, stores the purchase, and only then changes the
// record.
int UpgradeTrack::BallCountOf(int level) {
    return Economy::Add(level, 3);
}
int UpgradeTrack::FirepowerOf(int level) {
    return level;
}
float UpgradeTrack::BallSpeedOf(int level) {
    return Tuning::Current().BallSpeedOf(level);
}

// The row order matters: Of picks rows by fixed index. The ball count shows the resulting
// attribute, while the other two show their level.
const std::array<UpgradeTrack, 3>& UpgradeTrack::All() {
    static const std::array<UpgradeTrack, 3> kTracks = {{
        {UpgradeId::Count, SaveKeys::BallCountLevel, &GameMain::ballCountLevel, &Economy::CountCost,
         [](GameMain& g) { g.ballCount = BallCountOf(g.ballCountLevel); }, &GameMain::ballCount,
         Economy::kMaxLevel},
        {UpgradeId::Fire, SaveKeys::FirepowerLevel, &GameMain::firepowerLevel, &Economy::CountCost,
         [](GameMain& g) { g.firepower = FirepowerOf(g.firepowerLevel); },
         &GameMain::firepowerLevel, Economy::kMaxLevel},
        {UpgradeId::Speed, SaveKeys::BallSpeedLevel, &GameMain::ballSpeedLevel, &Economy::SpeedCost,
         [](GameMain& g) { g.ballSpeed = BallSpeedOf(g.ballSpeedLevel); },
         &GameMain::ballSpeedLevel, Economy::kMaxLevel},
    }};
    return kTracks;
}

const UpgradeTrack& UpgradeTrack::Of(int upId) {
    const std::array<UpgradeTrack, 3>& all = All();
    if (upId == static_cast<int>(UpgradeId::Count)) return all[0];
    if (upId == static_cast<int>(UpgradeId::Fire)) return all[1];
    return all[2];
}

int UpgradeTrack::Level(const GameMain& game) const {
    return game.*level;
}

int UpgradeTrack::Cost(const GameMain& game) const {
    return costAt(Level(game));
}

bool UpgradeTrack::CanBuy(const GameMain& game) const {
    // The limit is tested first, so no price is asked for at the last level.
    return Level(game) < limit && game.star >= Cost(game);
}

bool UpgradeTrack::Buy(GameMain& game) const {
    if (!game.IsUpgrade(static_cast<int>(id))) return false;
    // Both values are worked out before anything changes, since the price depends on the old
    // level.
    const int left = game.star - Cost(game);
    const int next = Level(game) + 1;
    // The stars paid and the level bought are stored together or not at all.
    const bool stored = engine::PlayerPrefs::Transaction([&] {
        engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, left);
        engine::PlayerPrefs::SetInt(levelKey, next);
    });
    if (!stored) {
        engine::Log::Error(std::string("升级没有存下，未扣星星：") + levelKey);
        return false;
    }
    game.star = left;
    game.*level = next;
    // Must follow the new level, because the row's function derives the attribute from the level
    // in the record.
    apply(game);
    return true;
}
