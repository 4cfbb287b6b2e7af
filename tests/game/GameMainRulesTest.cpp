// The economy rules of the controller: costs and affordability, the strength measure and
// line values, weighted picks, number texts, unlocks and the new-item marks in the store.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../prefs/PrefsTestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "framework/Singleton.h"
#include "framework/storage/StateStorage.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "game/UpgradeTrack.h"
#include "shooting/BallCtr.h"

using namespace engine;

namespace {

// Pins the controller's economy to worked numbers. Each fixture test gets a fresh temporary store,
// runtime and GameMain, sets the controller's fields directly and calls its methods without
// advancing a frame, so no game routine alters the inputs in between. Purchases, unlocks and marks
// are then checked in PlayerPrefs as well as in the fields. Random picks are seeded where their
// spread is measured, and the last tests push the Economy arithmetic to the limits of int.
class GameMainRulesTest : public ::testing::Test {
protected:
    GameMainRulesTest() : store(dir.path()) {}
    void SetUp() override {
        // Installed before GameMain is added, so whatever the controller reads or writes goes to
        // the temporary directory.
        PlayerPrefs::SetStore(&store);
        ResetSingletonsForTests();
        g = rt.scene().CreateObject("GameMain")->AddComponent<GameMain>();
    }
    // PlayerPrefs holds a pointer to a member of this fixture, so it must let go before the
    // fixture is destroyed.
    void TearDown() override { PlayerPrefs::SetStore(nullptr); }

    // Declared before the store, which is built from its path; members are constructed in this
    // order and destroyed in reverse.
    prefs_test::TempDir dir;
    PrefStore store;
    Runtime rt;
    GameMain* g = nullptr;
};

}  // namespace

TEST_F(GameMainRulesTest, UpgradeCostsAndAttributes) {
    struct Case {
        int level, countCost, fireCost, speedCost;
        float speed;
    };
    // The rows fit 10 × level for count and fire, 30 × level − 20 for speed cost (level 10: 280)
    // and 12.5 + 0.1 × (level − 1) for speed (level 10: 13.4).
    for (const Case& c :
         {Case{1, 10, 10, 10, 12.5f}, Case{2, 20, 20, 40, 12.6f}, Case{10, 100, 100, 280, 13.4f}}) {
        g->ballCountLevel = g->firepowerLevel = g->ballSpeedLevel = c.level;
        EXPECT_EQ(g->UpgradeCountCost(), c.countCost);
        EXPECT_EQ(g->UpgradeFireCost(), c.fireCost);
        EXPECT_EQ(g->UpgradeSpeedCost(), c.speedCost);
        EXPECT_EQ(g->UpgradeCount(), c.level + 3);
        EXPECT_EQ(g->UpgradeFire(), c.level);
        EXPECT_FLOAT_EQ(g->UpgradeSpeed(), c.speed);
    }
}

TEST_F(GameMainRulesTest, IsUpgradeComparesTheBalanceWithTheTracksCost) {
    g->ballCountLevel = 1;
    g->firepowerLevel = 2;
    g->ballSpeedLevel = 2;
    // One short of the 20 that fire level 2 costs; at exactly 20 the upgrade is affordable.
    g->star = 19;
    EXPECT_FALSE(g->IsUpgrade(2));
    // The field repeats the latest answer of IsUpgrade, so each call overwrites it.
    EXPECT_FALSE(g->isUpgrade);
    EXPECT_TRUE(g->IsUpgrade(1));  // ball count costs 10
    g->star = 20;
    EXPECT_TRUE(g->IsUpgrade(2));
    EXPECT_TRUE(g->isUpgrade);
    EXPECT_FALSE(g->IsUpgrade(3));  // ball speed level 2 costs 40
    EXPECT_FALSE(g->IsUpgrade(7));  // any other id is the speed track
}

TEST_F(GameMainRulesTest, EachTrackOfTheTableBuysItsLevelAndItsStarsInOneWrite) {
    struct Case {
        UpgradeId id;
        const char* key;
        int cost;   ///< of level 2 from level 1
        int shown;  ///< what the screens show after the purchase
        int count, fire;
        float speed;
    };
    // The count track shows the number of balls, 2 + 3 = 5, where the other two show the new level
    // itself.
    const Case cases[] = {
        {UpgradeId::Count, "ballCountLevel", 10, 5, 5, 1, 12.5f},
        {UpgradeId::Fire, "firepowerLevel", 10, 2, 4, 2, 12.5f},
        {UpgradeId::Speed, "ballSpeedLevel", 10, 2, 4, 1, 12.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PlayerPrefs::DeleteAll();
        // Puts all three tracks back to level 1 and recomputes the values derived from them;
        // otherwise the previous case's purchase would show up in this one.
        for (const UpgradeTrack& t : UpgradeTrack::All()) {
            g->*t.level = 1;
            t.apply(*g);
        }
        g->star = 25;
        const UpgradeTrack& track = UpgradeTrack::Of(c.id);
        // Both overloads must return the same table entry, not equal copies, hence the comparison
        // of addresses.
        EXPECT_EQ(&track, &UpgradeTrack::Of(static_cast<int>(c.id)));
        EXPECT_STREQ(track.levelKey, c.key);
        EXPECT_EQ(track.Cost(*g), c.cost);
        ASSERT_TRUE(track.Buy(*g));
        EXPECT_TRUE(g->isUpgrade);
        EXPECT_EQ(track.Level(*g), 2);
        EXPECT_EQ(g->star, 25 - c.cost);
        EXPECT_EQ(g->*track.shown, c.shown);
        EXPECT_EQ(g->ballCount, c.count);
        EXPECT_EQ(g->firepower, c.fire);
        EXPECT_FLOAT_EQ(g->ballSpeed, c.speed);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), 2);
        // The default of -1 tells a missing key from a stored balance.
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar, -1), 25 - c.cost);
        // Short of the next level's price: nothing changes, nothing is written.
        g->star = track.Cost(*g) - 1;
        // Clears what the successful purchase stored, so a key found below could only come from
        // the refused one.
        PlayerPrefs::DeleteAll();
        EXPECT_FALSE(track.Buy(*g));
        EXPECT_FALSE(g->isUpgrade);
        EXPECT_EQ(track.Level(*g), 2);
        EXPECT_FALSE(PlayerPrefs::HasKey(c.key));
        EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    }
    // Any number but 1 and 2 names the speed track.
    for (int other : {0, 3, 7, -1}) EXPECT_EQ(UpgradeTrack::Of(other).id, UpgradeId::Speed);
}

TEST_F(GameMainRulesTest, NumCountRoundsInFloatHalvesToEven) {
    struct Case {
        int wave, balls, fire, speed, want;
    };
    // At wave 1 and speed level 0 the result is 13.75 × balls × fire before rounding: 10 × 3 gives
    // 412.5, which goes to the even 412.
    for (const Case& c : {Case{1, 4, 1, 1, 55}, Case{2, 4, 1, 1, 71}, Case{10, 20, 10, 10, 29718},
                          // Halves (speed level 0, d = 1240): 27.5 goes up to the even 28;
                          // 82.5 goes down to the even 82, where rounding half away from zero
                          // would give 83.
                          Case{1, 2, 1, 0, 28}, Case{1, 1, 2, 0, 28}, Case{1, 2, 3, 0, 82},
                          Case{1, 10, 3, 0, 412}}) {
        g->currentWave = c.wave;
        g->maxShootBallCount = c.balls;
        g->firepowerLevel = c.fire;
        g->ballSpeedLevel = c.speed;
        EXPECT_EQ(g->NumCount(), c.want)
            << c.wave << " " << c.balls << " " << c.fire << " " << c.speed;
    }
}

TEST_F(GameMainRulesTest, SumBlockValueOfOpeningAndLaterLines) {
    g->KValue = {1.0f, 1.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.5f};
    g->maxShootBallCount = 4;
    g->firepower = 1;
    g->firepowerLevel = 1;
    g->ballSpeedLevel = 1;
    g->currentWave = 1;
    g->GameStart = true;
    g->LineNum = 1;
    // The opening lines come to 3.5 × balls × firepower: 4 × 1 gives 14, and 5 × 2 below gives 35.
    EXPECT_EQ(g->SumBlockValue(), 14);
    g->LineNum = 2;
    EXPECT_EQ(g->SumBlockValue(), 14);
    g->maxShootBallCount = 5;
    g->firepower = 2;
    EXPECT_EQ(g->SumBlockValue(), 35);
    // Firepower stays at 2, yet the later lines build on 55, the strength for firepowerLevel 1:
    // they follow the level, not the current firepower.
    g->maxShootBallCount = 4;
    g->GameStart = false;
    g->LineNum = 3;
    EXPECT_EQ(g->SumBlockValue(), 82);  // 55 * 1.5 = 82.5, truncated
    g->LineNum = 12;
    EXPECT_EQ(g->SumBlockValue(), 137);  // 55 * 2.5
    // Lines outside 1 to 12 have no multiplier and must give 0 instead of reading past the list.
    for (int outside : {0, 13, -1}) {
        g->LineNum = outside;
        EXPECT_EQ(g->SumBlockValue(), 0);
    }
}

TEST_F(GameMainRulesTest, SumBlockValueWithTooFewMultipliersIsZero) {
    g->KValue = {1.0f, 1.0f};
    g->GameStart = false;
    g->LineNum = 5;
    g->maxShootBallCount = 4;
    EXPECT_EQ(g->SumBlockValue(), 0);
}

TEST_F(GameMainRulesTest, CountCalAndSpecialNumStayInTheirRanges) {
    // A fixed seed makes the counts repeatable, so the checks on likelihood cannot fail by chance
    // from run to run.
    Random::Seed(7);
    std::map<int, int> counts;
    for (int i = 0; i < 1200; ++i) {
        int n = g->CountCal();
        EXPECT_EQ(g->BlockCount, n);
        ++counts[n];
    }
    // Six different results with 2 as the lowest and 7 as the highest mean that every value in
    // between occurred.
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, 2);
    EXPECT_EQ(counts.rbegin()->first, 7);
    // 4 and 5 blocks are three times as likely as 2 and 7.
    EXPECT_GT(counts[4], 2 * counts[2]);
    // Asks for only twice as many where three times is expected, which leaves room for scatter.
    EXPECT_GT(counts[5], 2 * counts[7]);

    struct Range {
        int line, lo, hi;
    };
    for (const Range& r : {Range{1, 1, 4}, Range{4, 1, 4}, Range{5, 0, 1}, Range{8, 0, 1},
                           Range{9, 1, 3}, Range{12, 1, 3}, Range{13, 0, 0}}) {
        g->LineNum = r.line;
        // Start beyond any expected result, so the first draw replaces both.
        int seenLo = 99, seenHi = -99;
        for (int i = 0; i < 200; ++i) {
            int n = g->SetSpecialNum();
            seenLo = std::min(seenLo, n);
            seenHi = std::max(seenHi, n);
        }
        // Equality needs both ends of the range to be drawn within the 200 tries, not just never
        // exceeded.
        EXPECT_EQ(seenLo, r.lo) << r.line;
        EXPECT_EQ(seenHi, r.hi) << r.line;
    }
}

TEST_F(GameMainRulesTest, WeightedPicksFollowTheirWeights) {
    // These picks draw from Guid, not from Random, so this is the seed that matters.
    Guid::Seed(11);
    std::map<int, int> shapes, bosses;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        ++shapes[static_cast<int>(g->GetRandomItem())];
        ++bosses[static_cast<int>(g->GetBossItem())];
    }
    // With 4000 draws a share of 0.6 has a standard deviation of about 0.008, so 0.04 allows some
    // five of them.
    EXPECT_NEAR(shapes[0] / double(n), 0.6, 0.04);
    EXPECT_NEAR(shapes[1] / double(n), 0.3, 0.04);
    EXPECT_NEAR(shapes[2] / double(n), 0.1, 0.03);
    EXPECT_EQ(bosses.count(0), 0u);  // a boss is never a cube
    EXPECT_NEAR(bosses[1] / double(n), 0.6, 0.04);
    EXPECT_NEAR(bosses[2] / double(n), 0.4, 0.04);

    EXPECT_EQ(g->Get({}), 0);
    EXPECT_EQ(g->Get({0.0001f}), 0);  // limit 0: the draw is 0
    // An entry of weight 0 loses to the one with weight.
    EXPECT_EQ(g->Get({0.0f, 1.0f}), 1);
}

TEST_F(GameMainRulesTest, WeightedPicksRepeatWithTheSameSeed) {
    std::vector<int> first, second;
    Guid::Seed(5);
    for (int i = 0; i < 50; ++i) first.push_back(g->Get(g->CoinWeights));
    // Seeding again restarts the sequence, so the second fifty picks must match the first in order
    // as well as in number.
    Guid::Seed(5);
    for (int i = 0; i < 50; ++i) second.push_back(g->Get(g->CoinWeights));
    EXPECT_EQ(first, second);
    g->coinArr = {1, 2, 3, 4, 5, 6, 7, 8};
    int amount = g->CoinNum();
    EXPECT_GE(amount, 1);
    EXPECT_LE(amount, 8);
}

TEST(GameMainCountShowChangeTest, ShortensLargeNumbers) {
    struct Case {
        int count;
        const char* text;
    };
    // Numbers below 10000, negatives included, stay plain. Larger ones are cut to one decimal, not
    // rounded: 999999 becomes 999.9k, where rounding would give 1000.0k.
    for (const Case& c : {Case{0, "0"}, Case{9999, "9999"}, Case{-20000, "-20000"},
                          Case{10000, "10.0k"}, Case{12345, "12.3k"}, Case{999999, "999.9k"},
                          Case{1000000, "1.0m"}, Case{1500000, "1.5m"}, Case{999999999, "999.9m"},
                          Case{1000000000, "1.0b"}, Case{2147483647, "2.1b"}}) {
        EXPECT_EQ(GameMain::CountShowChange(c.count), c.text) << c.count;
    }
}

TEST_F(GameMainRulesTest, UnlocksSetTheirKeyOnceAndNeverBack) {
    g->SkinUnlock(3);
    g->SkinUnlock(3);
    EXPECT_EQ(PlayerPrefs::GetInt("skin3"), 1);
    g->BallUnlock(2);
    EXPECT_EQ(PlayerPrefs::GetInt("ball2"), 1);
    PlayerPrefs::SetInt("ball4", 5);  // an unusual stored value is left as it is
    g->BallUnlock(4);
    EXPECT_EQ(PlayerPrefs::GetInt("ball4"), 5);
}

TEST_F(GameMainRulesTest, RedPointListThroughTheStore) {
    EXPECT_TRUE(g->LoadPointList().empty());  // absent key
    g->UnlockShow("skin1");
    g->UnlockShow("ball2");
    g->UnlockShow("skin1");  // already marked
    // Marks keep the order in which they were made, and the repeated skin1 is not added twice.
    EXPECT_EQ(g->pointList, (std::vector<std::string>{"skin1", "ball2"}));
    g->UnlockHide("nothing");
    g->UnlockHide("skin1");

    // A fresh controller reads what was stored.
    GameMain* next = rt.scene().CreateObject("Other")->AddComponent<GameMain>();
    // A second controller has no list in memory, so ball2 can only come from the store.
    EXPECT_EQ(next->LoadPointList(), std::vector<std::string>{"ball2"});
    g->UnlockHide("ball2");
    // This controller already holds ball2 from its earlier load, so an empty result shows that
    // loading reads the store again.
    EXPECT_TRUE(next->LoadPointList().empty());
    ASSERT_TRUE(PlayerPrefs::HasKey(SaveKeys::PointList));  // an empty list is stored, not absent
}

TEST_F(GameMainRulesTest, MarkingBeforeLoadingKeepsTheStoredMarks) {
    // Stored behind the controller's back: UnlockShow has to bring in this list before it writes,
    // or skin2 would be lost.
    StateStorage::SaveData(SaveKeys::PointList, std::vector<std::string>{"skin2"});
    g->UnlockShow("ball3");
    EXPECT_EQ(StateStorage::LoadData<std::vector<std::string>>(SaveKeys::PointList).value(),
              (std::vector<std::string>{"skin2", "ball3"}));
}

TEST_F(GameMainRulesTest, UnreadableStoredListReadsAsEmpty) {
    PlayerPrefs::SetString(SaveKeys::PointList, "<not a list");
    // Text that cannot be parsed gives an empty list, not an error the caller must handle.
    EXPECT_TRUE(g->LoadPointList().empty());
}

TEST_F(GameMainRulesTest, CostsStrengthAndLineValuesStayInRangeAtTheEdges) {
    struct Case {
        int level, volley, firepower, wave;
    };
    // The last level, the last level doubled, and the largest int (a configured field).
    for (const Case& c :
         {Case{Economy::kMaxLevel, Economy::kMaxLevel + 3, Economy::kMaxLevel, 1},
          Case{2 * Economy::kMaxLevel, 2 * Economy::kMaxLevel + 6, 4 * Economy::kMaxLevel, 40},
          Case{Economy::kIntMax, Economy::kIntMax, Economy::kIntMax, 100000}}) {
        SCOPED_TRACE(c.level);
        g->ballCountLevel = g->firepowerLevel = g->ballSpeedLevel = c.level;
        g->maxShootBallCount = c.volley;
        g->firepower = c.firepower;
        g->currentWave = c.wave;
        // Twelve multipliers, one for each line, large enough to push the biggest products past
        // the range of int.
        g->KValue = std::vector<float>(12, 2.5f);
        EXPECT_GT(g->UpgradeCountCost(), 0);
        EXPECT_GT(g->UpgradeFireCost(), 0);
        EXPECT_GT(g->UpgradeSpeedCost(), 0);
        EXPECT_GT(g->UpgradeCount(), 0);
        // The balance covers any price an int can hold, so the refusal must come from the level
        // limit.
        g->star = Economy::kIntMax;
        EXPECT_FALSE(g->IsUpgrade(1)) << "no level past the last";
        EXPECT_GT(g->NumCount(), 0);
        // Runs the opening rule and the multiplier rule alike; a product that wrapped around could
        // turn up as zero or negative.
        for (bool opening : {true, false})
            for (int line : {1, 2, 5, 12}) {
                g->GameStart = opening;
                g->LineNum = line;
                EXPECT_GT(g->SumBlockValue(), 0) << line;
            }
    }
    EXPECT_EQ(Economy::CountCost(Economy::kIntMax), Economy::kIntMax);
    EXPECT_EQ(Economy::SpeedCost(Economy::kIntMax), Economy::kIntMax);
    EXPECT_EQ(Economy::CountCost(Economy::kMaxLevel), 1000000);
    // Matches 30 × 100000 − 20, as the count cost of 1000000 above matches 10 × 100000.
    EXPECT_EQ(Economy::SpeedCost(Economy::kMaxLevel), 2999980);
}

TEST(EconomyTest, BalancesAndScoresSaturateInsteadOfWrapping) {
    struct Case {
        int balance;
        long long amount;
        int result;
    };
    // A negative balance counts as 0, so -5 + 10 gives 10, and spending stops at 0. The amount
    // 4294967296 is 2 to the power 32, which would become 0 if cut to 32 bits before the addition.
    for (const Case& c :
         {Case{2147483000, 25000, 2147483647}, Case{2147483647, 1, 2147483647}, Case{0, 300, 300},
          Case{-5, 10, 10}, Case{10, -20, 0}, Case{5, 4294967296LL, 2147483647}})
        EXPECT_EQ(Economy::AddStars(c.balance, c.amount), c.result)
            << c.balance << " + " << c.amount;
    EXPECT_EQ(Economy::Add(2147483647, 1), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 does not itself fit an int.
    EXPECT_EQ(Economy::Add(-2147483647, -5), -2147483647 - 1);
    // The true product is 2 to the power 40, so it is held at the largest int.
    EXPECT_EQ(Economy::Mul(1 << 20, 1 << 20), 2147483647);
    EXPECT_EQ(Economy::Mul(-(1 << 20), 1 << 20), -2147483647 - 1);
    EXPECT_EQ(Economy::RoundToInt(1e30), 2147483647);
    EXPECT_EQ(Economy::RoundToInt(2.5), 2);
    EXPECT_EQ(Economy::TruncToInt(-1e30), -2147483647 - 1);
    // Converting NaN to int is undefined in C++, so it needs an answer of its own: 0.
    EXPECT_EQ(Economy::TruncToInt(std::nan("")), 0);
    // A ball's damage at the edges of speed and volley: finite, positive, in range.
    EXPECT_EQ(BallCtr::FireOffsetFor(1e9f, Economy::kIntMax, 0.5f), 2147483647);
    // The lower edge: the result stops at 1, so a hit still takes something off.
    EXPECT_EQ(BallCtr::FireOffsetFor(12.5f, 4, 100.0f), 1);
}
