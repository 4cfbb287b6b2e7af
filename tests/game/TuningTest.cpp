// Balance experiments' tunings: the strict reader of tuning files, the shipped numbers when no
// tuning is set, and what each tuned number changes (a line's value against the player's
// strength, the rows a revive pushes the field up, the line multipliers).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../prefs/PrefsTestSupport.h"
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
        "KValue": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.5]})",
                              t, error))
        << error;
    EXPECT_DOUBLE_EQ(t.strengthExponent, 0.5);
    EXPECT_EQ(t.reviveRows, 2);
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
}

TEST(TuningTest, StrengthExponentMakesLinesGrowSlowerThanThePlayerFromAFirstRunsValue) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    auto numCount = [&](int wave, int balls, int fire, int speed) {
        g.currentWave = wave;
        g.maxShootBallCount = balls;
        g.firepowerLevel = fire;
        g.ballSpeedLevel = speed;
        return g.NumCount();
    };
    ASSERT_TRUE(Tuning::Current().IsShipped());
    const int shippedStrong = numCount(1, 16, 1, 1);
    EXPECT_EQ(numCount(1, 4, 1, 1), 55);
    EXPECT_EQ(shippedStrong, 222);  // four times the balls, four times the value

    Tuning half;
    half.strengthExponent = 0.5;
    ScopedTuning scoped(half);
    EXPECT_EQ(numCount(1, 4, 1, 1), 55);    // a first run meets the shipped lines
    EXPECT_EQ(numCount(2, 4, 1, 1), 71);    // and the same growth by wave
    EXPECT_EQ(numCount(1, 16, 1, 1), 111);  // four times the balls, twice the value
    EXPECT_EQ(numCount(1, 4, 4, 1), 111);   // the same for firepower
    EXPECT_LT(numCount(1, 4, 1, 9), static_cast<int>(55 * 1330.0 / 1250.0));
    EXPECT_EQ(numCount(1, 0, 1, 1), 0);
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
