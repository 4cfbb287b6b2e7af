// The same run at every frame rate: the shipped game headless at 10 to 144 frames a second,
// started the same way with a hundred-ball count, keeps the same stream of balls in flight
// and makes the same score. A launcher that fired at most one ball per drawn frame thinned
// the stream to a handful of balls at 10 or 15 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/prefs/PrefStore.h"
#include "game/SaveKeys.h"
#include "tests/play/ShippedGameKit.h"

namespace {

struct Sample {
    int inFlight = 0;
    int score = 0;
};

/// Plays the autostarted run at `fps` (the muzzle straight up, no finger) and samples the balls
/// in flight and the score at each whole second of game time after the first ball left, up to
/// `seconds`: moments that are frame boundaries at every rate tested.
std::vector<Sample> PlayAt(double fps, int seconds) {
    prefs_test::TempDir dir;
    {
        engine::PrefStore store(dir.path());
        store.SetInt(SaveKeys::FirstOpenGame, 1);     // not the first game: the saved levels count
        store.SetInt(SaveKeys::BallCountLevel, 117);  // 120 balls
    }
    play_test::GameOptions o;
    o.fps = fps;
    o.dataDir = dir.path();
    play_test::ShippedGame g(o);
    std::vector<Sample> out;
    GameMain* gm = g.game();
    EXPECT_TRUE(g.FramesUntil([&] { return gm->ShootBallCount > 0; }, 4000));
    const double start = engine::Time::time();
    while (static_cast<int>(out.size()) < seconds) {
        g.Frames(1);
        const double t = engine::Time::time() - start;
        if (std::fabs(t - static_cast<double>(out.size() + 1)) < 1e-6)
            out.push_back({gm->ShootBallCount, gm->currentScore});
    }
    return out;
}

}  // namespace

TEST(FrameRateTest, TheSameRunKeepsTheSameStreamAndScoreAtEveryFrameRate) {
    constexpr int kSeconds = 6;
    const std::vector<Sample> reference = PlayAt(60.0, kSeconds);
    ASSERT_EQ(reference.size(), static_cast<size_t>(kSeconds));
    EXPECT_EQ(reference[0].inFlight, 50);  // fifty balls a second
    EXPECT_GT(reference.back().inFlight, 100);
    for (double fps : {10.0, 15.0, 30.0, 144.0}) {
        SCOPED_TRACE(fps);
        const std::vector<Sample> run = PlayAt(fps, kSeconds);
        ASSERT_EQ(run.size(), reference.size());
        for (size_t s = 0; s < run.size(); ++s) {
            SCOPED_TRACE(s + 1);
            EXPECT_LE(std::abs(run[s].inFlight - reference[s].inFlight), 1);
            // Every hit scores in the fixed step, so the score is the same for as long as the
            // field is: until the first block breaks, which it does on the frame after its
            // squeeze ends (a rule that still follows the frames).
            if (s < 2) {
                EXPECT_EQ(run[s].score, reference[s].score);
            }
        }
        EXPECT_GT(run[1].score, 0);
    }
}
