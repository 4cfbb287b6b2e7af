// Line generation: the opening lines, ordinary lines, the boss line, the wave's buff, the
// split of a line's value, and the register of live containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/BlockSetCtr.h"
#include "tests/level/LevelWorld.h"

using level_test::LevelWorld;

namespace {

// Adds up the remaining counts, which for a fresh line is the value handed out to its blocks.
int Sum(const std::vector<Block*>& blocks) {
    int s = 0;
    for (const Block* b : blocks) s += b->Count();
    return s;
}

// Keeps the order of the input, so for blocks listed from left to right the first result is the
// leftmost special.
std::vector<Block*> Specials(const std::vector<Block*>& blocks) {
    std::vector<Block*> out;
    for (Block* b : blocks)
        if (b->_st != SpecialType::none) out.push_back(b);
    return out;
}

}  // namespace

TEST(LineTest, OpeningLinesStackDownFromUnderTheTopBar) {
    LevelWorld w;
    for (int i = 0; i < 3; ++i) w.creator->CreateLine();
    // The newest line starts just above the field's top, under the top bar's lower edge.
    const float top = LevelWorld::kFieldTop + LevelWorld::kStepX / 2;
    // The container sits half a block in from the screen's left edge, at about -3.92, so a block's
    // local x gives its centre.
    const float x = -4.5f + LevelWorld::kStepX / 2;
    for (int serial = 1; serial <= 3; ++serial) {
        engine::GameObject* line = w.Line(serial);
        ASSERT_NE(line, nullptr) << serial;
        EXPECT_EQ(line->name, std::to_string(serial));
        EXPECT_EQ(line->transform().parent(), &w.creator->transform());
        EXPECT_NEAR(line->transform().position().x, x, 1e-5);
        EXPECT_NEAR(line->transform().position().y,
                    top - LevelWorld::kPitch * static_cast<float>(3 - serial), 1e-4)
            << serial;
        EXPECT_NE(line->GetComponent<BlockSetCtr>(), nullptr);
    }
    for (int serial = 1; serial <= 2; ++serial) {
        auto blocks = LevelWorld::BlocksOf(w.Line(serial));
        ASSERT_EQ(blocks.size(), 7u);
        for (int k = 0; k < 7; ++k) {
            Block* b = blocks[static_cast<size_t>(k)];
            EXPECT_EQ(b->gameObject()->name, "Cube(Clone)_" + std::to_string(k)) << "template 0";
            EXPECT_EQ(b->_block, BlockType::Circle) << "recorded as a circle, so it never spins";
            EXPECT_EQ(b->_st, SpecialType::none);
            EXPECT_EQ(b->Count(), 2) << "14 / 7 for 4 balls and firepower 1";
            EXPECT_NEAR(b->transform().localPosition().x,
                        0.06f + static_cast<float>(k) * LevelWorld::kPitch, 1e-5);
            EXPECT_NEAR(b->transform().localScale().x, LevelWorld::kStepX, 1e-5);
            // Centred 0.06 + stepX/2 + k * W/7 from the screen's left edge.
            EXPECT_NEAR(
                b->transform().position().x,
                -4.5f + 0.06f + LevelWorld::kStepX / 2 + static_cast<float>(k) * LevelWorld::kPitch,
                1e-4);
        }
    }
    auto third = LevelWorld::BlocksOf(w.Line(3));
    // The third line ends the opening phase, so the lines after it are generated as ordinary ones.
    EXPECT_FALSE(w.gm->GameStart);
    EXPECT_EQ(static_cast<int>(third.size()), w.gm->BlockCount);
    // The line's factor is KValue[LineNum - 1], here 0.65, and the product is cut down to a whole
    // number: 35.75 becomes 35.
    EXPECT_EQ(Sum(third), static_cast<int>(55 * 0.65f));
    EXPECT_GE(Specials(third).size(), 1u) << "line 3 has one to four specials";
    EXPECT_EQ(w.gm->lastBlockSet.get(), w.Line(3));
    EXPECT_NEAR(w.creator->vector.y, top, 1e-5);
}

TEST(LineTest, OrdinaryLinesKeepColumnOrderAndValue) {
    // Layouts are random, so the rules are checked on many seeds, each with a fresh world.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        LevelWorld w(seed);
        w.gm->GameStart = false;
        w.gm->LineNum = 6;
        w.creator->CreateLine();
        auto blocks = LevelWorld::BlocksOf(w.Line(7));
        ASSERT_GE(blocks.size(), 2u);
        ASSERT_LE(blocks.size(), 7u);
        EXPECT_EQ(Sum(blocks), w.gm->SumBlockValue()) << "seed " << seed;
        EXPECT_LE(Specials(blocks).size(), 1u) << "lines 5 to 8 have at most one special";
        // The strict comparison also rules out two blocks sharing a column.
        for (size_t k = 1; k < blocks.size(); ++k)
            EXPECT_LT(LevelWorld::ColumnOf(blocks[k - 1]), LevelWorld::ColumnOf(blocks[k]))
                << "seed " << seed;
        for (Block* b : blocks) EXPECT_NE(b->_st, SpecialType::buff);
    }
}

TEST(LineTest, BossLineHasTheBossBetweenTwoRows) {
    // Gathers the places seen over all seeds, as a single line can show only one of them.
    std::set<int> bossPlaces;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        LevelWorld w(seed);
        w.gm->GameStart = false;
        w.gm->LineNum = 11;
        w.creator->CreateLine();
        ASSERT_EQ(w.gm->LineNum, 12);
        EXPECT_TRUE(w.gm->isCreateBoss);
        auto blocks = LevelWorld::BlocksOf(w.Line(12));
        std::vector<Block*> boss, rows[2];
        for (Block* b : blocks) {
            // The boss is sorted out first because its height of half a pitch belongs to neither
            // row.
            if (b->_bt == BlockType2::Boss) {
                boss.push_back(b);
                continue;
            }
            int row = static_cast<int>(
                std::lround(b->transform().localPosition().y / LevelWorld::kPitch));
            ASSERT_TRUE(row == 0 || row == 1);
            rows[row].push_back(b);
        }
        ASSERT_EQ(boss.size(), 1u) << "seed " << seed;
        Block* b = boss[0];
        EXPECT_EQ(b->gameObject()->tag, "Boss");
        EXPECT_NE(b->_block, BlockType::Cube);
        // Turns the boss's centre into a place from 0 to 3. Over columns 1 and 2 it stands 1.5
        // pitches in, which gives 0; over columns 4 and 5 it stands 4.5 in, which gives 3.
        const float place = (b->transform().localPosition().x - 0.06f) / LevelWorld::kPitch - 1.5f;
        const int p = static_cast<int>(std::lround(place));
        // Checked before the rounded place is relied on, since rounding would hide a boss standing
        // off the grid.
        EXPECT_NEAR(place, p, 1e-4);
        ASSERT_GE(p, 0);
        ASSERT_LE(p, 3);
        bossPlaces.insert(p);
        EXPECT_NEAR(b->transform().localPosition().y, 0.5f * LevelWorld::kPitch, 1e-5);
        EXPECT_EQ(b->Count(), 2 * w.gm->SumBlockValue()) << "worth both rows together";
        for (auto& row : rows) {
            // Two of the seven columns are taken by the boss, which leaves at most five for each
            // row.
            EXPECT_LE(row.size(), 5u);
            EXPECT_EQ(Sum(row), w.gm->SumBlockValue());
            for (Block* r : row) {
                int c = LevelWorld::ColumnOf(r);
                EXPECT_TRUE(c != p + 1 && c != p + 2) << "no block under the boss";
            }
        }
        // The next request wraps to line 1 of wave 2.
        w.creator->CreateLine();
        EXPECT_EQ(w.gm->LineNum, 1);
        EXPECT_EQ(w.gm->currentWave, 2);
        EXPECT_FALSE(w.gm->isCreateBoss);
    }
    EXPECT_EQ(bossPlaces.size(), 4u) << "all four places occur";
}

TEST(LineTest, LineFourCarriesTheBuffFromTheSecondWave) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        // Wave 1 is the counter-example: the same line with the same seed must carry no buff
        // there.
        for (int wave : {1, 2, 3}) {
            LevelWorld w(seed);
            w.gm->GameStart = false;
            w.gm->LineNum = 3;
            w.gm->currentWave = wave;
            w.creator->CreateLine();
            auto specials = Specials(LevelWorld::BlocksOf(w.Line(4)));
            // Fatal, because the checks below read the first special.
            ASSERT_FALSE(specials.empty()) << "lines up to 4 have at least one special";
            int buffs = 0;
            for (Block* b : specials) buffs += b->_st == SpecialType::buff;
            if (wave == 1) {
                EXPECT_EQ(buffs, 0);
                EXPECT_FALSE(w.gm->isBuffCreated);
            } else {
                EXPECT_EQ(buffs, 1) << "seed " << seed << " wave " << wave;
                // Holds only because the blocks are listed in column order, which Specials
                // preserves.
                EXPECT_EQ(specials.front()->_st, SpecialType::buff) << "the leftmost special";
                EXPECT_TRUE(w.gm->isBuffCreated);
                EXPECT_NE(specials.front()->_buff, BuffType::none);
            }
        }
    }
}

TEST(LineTest, ValueSplitRepeatCounter) {
    LevelWorld w;
    w.gm->GameStart = false;
    w.gm->LineNum = 3;
    // With LineNum 3 the factor in use is KValue[2]. The added half keeps the cut to a whole
    // number away from rounding errors: 5 gives 5.5 / 55, and 55 times that is 5.5, cut to 5.
    auto lineWorth = [&](int s) { w.gm->KValue[2] = (static_cast<float>(s) + 0.5f) / 55.0f; };
    lineWorth(5);
    ASSERT_EQ(w.gm->SumBlockValue(), 5);
    bool sawDistinct = false, sawZero = false;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random::Seed(seed);
        // Four parts of 5 need three cuts among 1 to 4. Distinct cuts such as 1, 2, 4 give 1, 1,
        // 2, 1 without a zero, while a repeated cut makes the part between the two equal cuts 0.
        w.creator->AllotBlockValue(4);
        const auto& v = w.creator->ValueList;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0), 5);
        int zeros = static_cast<int>(std::count(v.begin(), v.end(), 0));
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int x) { return x >= 0; }));
        sawDistinct |= zeros == 0;
        sawZero |= zeros > 0;
    }
    EXPECT_TRUE(sawDistinct);
    EXPECT_TRUE(sawZero) << "once the repeat counter runs out a repeated cut is kept";

    // With one possible cut the counter runs out at once: cuts 1, 1 give 1, 0, 1.
    lineWorth(2);
    // Worth 2 allows only the cut at 1, so the bounds 0, 1, 1, 2 leave the differences 1, 0, 1.
    w.creator->AllotBlockValue(3);
    EXPECT_EQ(w.creator->ValueList, (std::vector<int>{1, 0, 1}));

    // No cut fits below 2: each block is worth 1 rather than undefined cuts.
    lineWorth(1);
    // The parts then add up to 3, more than the line's worth of 1, so the sum rule checked above
    // does not hold for this case.
    w.creator->AllotBlockValue(3);
    EXPECT_EQ(w.creator->ValueList, (std::vector<int>{1, 1, 1}));

    w.gm->GameStart = true;  // the opening lines take their values per block
    // An empty list is the expected result here, and values left by the previous split must not
    // survive.
    w.creator->AllotBlockValue(7);
    EXPECT_TRUE(w.creator->ValueList.empty());
}

TEST(LineTest, NoLinesWhileGenerationIsOff) {
    LevelWorld w;
    w.gm->isCreateGrid = false;
    w.creator->CreateLine();
    // A refused request must not use up a line number either.
    EXPECT_EQ(w.gm->LineNum, 0);
    EXPECT_TRUE(w.creator->gridDic.empty());
}

TEST(LineTest, RegisterFollowsLiveContainers) {
    LevelWorld w;
    w.creator->CreateLine();
    engine::GameObject* first = w.Line(1);
    ASSERT_NE(first, nullptr);
    // A newer container under the same number keeps its entry when the older one goes.
    w.creator->SetUpGrid(1);
    // The entry for number 1 now points to the new container, while the first one is still alive
    // in the scene.
    engine::GameObject* second = w.Line(1);
    ASSERT_NE(second, first);
    // Removal has to compare the container itself and not just its number, or the older one would
    // take the newer one's entry with it.
    w.rt.scene().Destroy(first);
    w.rt.Advance(1);
    EXPECT_EQ(w.Line(1), second);
    // An emptied container removes itself in the next physics step, with its entry.
    second->AddComponent<BlockSetCtr>();
    // One frame of 1/60 s is shorter than a physics step of 0.02 s, so two are run to be sure that
    // a step takes place.
    w.rt.Advance(2);
    EXPECT_FALSE(w.creator->gridDic.count(1));
}
