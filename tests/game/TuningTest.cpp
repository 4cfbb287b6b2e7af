// Balance experiments' tunings: the strict reader of tuning files, the shipped numbers when no
// tuning is set, and what each tuned number changes (a line's value against the player's
// strength, the rows a revive pushes the field up, the line multipliers).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../prefs/PrefsTestSupport.h"
#include "game/SaveKeys.h"
#include "game/Tuning.h"
#include "tests/game/ControllerTestKit.h"

using controller_test::ControllerWorld;

namespace {

/// Sets a tuning for one test and puts the shipped numbers back after it.
struct ScopedTuning {
    explicit ScopedTuning(const Tuning& t) { Tuning::Set(t); }
    ~ScopedTuning() { Tuning::Reset(); }
};

}  // namespace

TEST(TuningTest, ReaderTakesKnownKeysOfTheirTypeAndRefusesAnythingElse) {
    Tuning t;
    std::string error;
    ASSERT_TRUE(Tuning::Parse(R"({"//": "proposal", "strengthExponent": 0.5, "reviveRows": 2,
        "speedPerLevel": 0.4, "KValue": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.5]})",
                              t, error))
        << error;
    EXPECT_DOUBLE_EQ(t.strengthExponent, 0.5);
    EXPECT_EQ(t.reviveRows, 2);
    EXPECT_FLOAT_EQ(t.speedPerLevel, 0.4f);
    ASSERT_EQ(t.KValue.size(), 12u);
    EXPECT_FLOAT_EQ(t.KValue[11], 2.5f);
    EXPECT_FALSE(t.IsShipped());
    ASSERT_TRUE(Tuning::Parse("{}", t, error));
    EXPECT_TRUE(t.IsShipped());

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "one JSON object"},
        {"[1, 2]", "one JSON object"},
        {R"({"strengthExponent": 0.5,})", "one JSON object"},
        {R"({"strenghtExponent": 0.5})", "unknown key \"strenghtExponent\""},
        {R"({"strengthExponent": "0.5"})", "\"strengthExponent\" must be a number"},
        {R"({"strengthExponent": 0})", "between 0.1 and 1"},
        {R"({"strengthExponent": 1.5})", "between 0.1 and 1"},
        {R"({"reviveRows": 2.5})", "\"reviveRows\" must be a whole number"},
        {R"({"reviveRows": 10})", "between 0 and 9"},
        {R"({"reviveRows": -1})", "between 0 and 9"},
        {R"({"reviveRows": 99999999999999})", "between 0 and 9"},
        {R"({"speedPerLevel": 0})", "between 0.01 and 2"},
        {R"({"speedPerLevel": true})", "\"speedPerLevel\" must be a number"},
        {R"({"KValue": [1, 2, 3]})", "a list of 12 numbers"},
        {R"({"KValue": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1]})", "\"KValue\" must lie between"},
        {R"({"KValue": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, null]})", "\"KValue\" must be a number"},
        {R"({"//": 3})", "comment"},
    };
    for (const Case& c : cases) {
        Tuning before;
        before.reviveRows = 7;
        Tuning out = before;
        std::string why;
        EXPECT_FALSE(Tuning::Parse(c.text, out, why)) << c.text;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.text << ": " << why;
        EXPECT_EQ(out.reviveRows, 7) << c.text;  // a refused file changes nothing
    }
}

TEST(TuningTest, FilesAreReadWithTheirNameInEveryError) {
    prefs_test::TempDir dir;
    const std::string path = (std::filesystem::path(dir.path()) / "t.json").string();
    std::ofstream(path) << R"({"reviveRows": 3})";
    Tuning t;
    std::string error;
    ASSERT_TRUE(Tuning::Load(path, t, error)) << error;
    EXPECT_EQ(t.reviveRows, 3);
    EXPECT_FALSE(Tuning::Load(path + ".none", t, error));
    EXPECT_NE(error.find("t.json.none: cannot read"), std::string::npos) << error;
    std::ofstream(path) << std::string(70 * 1024, ' ') << "{}";
    EXPECT_FALSE(Tuning::Load(path, t, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // A folder or a pipe is refused at once rather than read (a pipe would wait for ever).
    const std::string fifo = (std::filesystem::path(dir.path()) / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& notAFile : {dir.path(), fifo}) {
        EXPECT_FALSE(Tuning::Load(notAFile, t, error));
        EXPECT_NE(error.find("cannot read the tuning file"), std::string::npos) << error;
    }
}

TEST(TuningTest, StrengthExponentLetsUpgradesGainOnTheLinesFromAFirstRunsValue) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    // Levels bought (ball count, firepower, speed) and the balls in this run.
    auto numCount = [&](int wave, int countLevel, int fire, int speed, int balls) {
        g.currentWave = wave;
        g.ballCountLevel = countLevel;
        g.ballCount = countLevel + 3;
        g.maxShootBallCount = balls;
        g.firepowerLevel = fire;
        g.ballSpeedLevel = speed;
        return g.NumCount();
    };
    ASSERT_TRUE(Tuning::Current().IsShipped());
    EXPECT_EQ(numCount(1, 1, 1, 1, 4), 55);
    EXPECT_EQ(numCount(1, 13, 1, 1, 16), 222);  // four times the balls, four times the value
    EXPECT_EQ(numCount(1, 1, 4, 1, 4), 222);

    Tuning half;
    half.strengthExponent = 0.5;
    ScopedTuning scoped(half);
    EXPECT_EQ(numCount(1, 1, 1, 1, 4), 55);     // a first run meets the shipped lines
    EXPECT_EQ(numCount(2, 1, 1, 1, 4), 71);     // and the same growth by wave
    EXPECT_EQ(numCount(1, 1, 1, 1, 16), 222);   // balls picked up count in full
    EXPECT_EQ(numCount(1, 13, 1, 1, 16), 111);  // four times the balls bought: twice the value
    EXPECT_EQ(numCount(1, 1, 4, 1, 4), 111);    // the same for firepower
    EXPECT_EQ(numCount(1, 13, 1, 1, 32), 222);  // and pickups on top in full
    EXPECT_LT(numCount(1, 1, 1, 9, 4), static_cast<int>(55 * 1330.0 / 1250.0));
    EXPECT_EQ(numCount(1, 1, 1, 1, 0), 0);
}

TEST(TuningTest, SpeedPerLevelSetsEveryLevelsBallSpeedFromTwelveAndAHalf) {
    const Tuning shipped;
    for (int level : {1, 2, 10, 37})  // bit for bit the shipped rule
        EXPECT_EQ(shipped.BallSpeedOf(level), static_cast<float>(level) * 0.1f + 12.4f) << level;
    Tuning faster;
    faster.speedPerLevel = 0.4f;
    EXPECT_FLOAT_EQ(faster.BallSpeedOf(1), 12.5f);
    EXPECT_FLOAT_EQ(faster.BallSpeedOf(5), 14.1f);

    ScopedTuning scoped(faster);
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    EXPECT_FLOAT_EQ(g.ballSpeed, 12.5f);  // a first launch, level 1
    g.ballSpeedLevel = 5;
    EXPECT_FLOAT_EQ(g.UpgradeSpeed(), 14.1f);
    g.SetGame();
    g.GameFailed();  // a run's end puts the level's speed back
    EXPECT_FLOAT_EQ(g.ballSpeed, 14.1f);
}

TEST(TuningTest, AFirstRunStartsEveryTrackAtTheTuningsFirstLevel) {
    Tuning t;
    t.firstLevel = 3;
    ScopedTuning scoped(t);
    {
        ControllerWorld w;
        w.Build();
        const GameMain& g = *w.game;
        ASSERT_TRUE(g.isFirsrGame);
        EXPECT_EQ(g.ballCountLevel, 3);
        EXPECT_EQ(g.firepowerLevel, 3);
        EXPECT_EQ(g.ballSpeedLevel, 3);
        EXPECT_EQ(g.ballCount, 6);
        EXPECT_EQ(g.firepower, 3);
        EXPECT_FLOAT_EQ(g.ballSpeed, 12.7f);
    }
    // A later start reads the saved levels; one that is missing is the first level.
    ControllerWorld w;
    engine::PlayerPrefs::SetInt(SaveKeys::FirstOpenGame, 0);
    engine::PlayerPrefs::SetInt(SaveKeys::FirepowerLevel, 5);
    w.Build();
    EXPECT_EQ(w.game->ballCountLevel, 3);
    EXPECT_EQ(w.game->firepowerLevel, 5);
    EXPECT_EQ(w.game->firepower, 5);
}

TEST(TuningTest, ReviveRowsAndLineMultipliersComeFromTheTuning) {
    Tuning t;
    t.reviveRows = 2;
    t.KValue = std::vector<float>(12, 2.0f);
    ScopedTuning scoped(t);
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    EXPECT_EQ(g.KValue, t.KValue);  // the scene's multipliers replaced at start-up
    w.StartRun();
    w.rt.Advance(120);
    g.GameFailed();
    g.isCol = true;
    w.rt.Advance(70);
    std::vector<float> before;
    for (engine::Transform* line : w.Lines()) before.push_back(line->position().y);
    ASSERT_FALSE(before.empty());
    g.Reborn();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(w.Lines()[i]->position().y - before[i], 2 * (g.stepX + 0.12f), 1e-4f);
}
