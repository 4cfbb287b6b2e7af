// The descending block set: movement per physics step, the danger warning and its end.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/BlockSetCtr.h"
#include "tests/level/LevelWorld.h"

using level_test::LevelWorld;

TEST(DescentTest, LineMovesBySpeedTimesStepAndStopsAtZero) {
    LevelWorld w;
    w.gm->GameStart = false;
    w.gm->LineNum = 4;
    w.creator->CreateLine();
    engine::GameObject* line = w.Line(5);
    ASSERT_NE(line, nullptr);
    auto blocks = LevelWorld::BlocksOf(line);
    const float y0 = line->transform().position().y;
    const float blockY0 = blocks.front()->transform().position().y;
    w.rt.Advance(50, 50.0);  // one second: 50 physics steps of 0.02 s
    EXPECT_NEAR(line->transform().position().y, y0 - 0.3f, 1e-3);
    EXPECT_NEAR(blocks.front()->transform().position().y, blockY0 - 0.3f, 1e-3)
        << "the blocks ride along";
    w.gm->blockSetSpeed = 0.0f;  // frozen, failed or stopped
    const float y1 = line->transform().position().y;
    w.rt.Advance(50, 50.0);
    EXPECT_EQ(line->transform().position().y, y1);
    // A time scale of 0 stops the descent too.
    w.gm->blockSetSpeed = 0.3f;
    engine::Time::SetTimeScale(0.0f);
    w.rt.Advance(10, 50.0);
    EXPECT_EQ(line->transform().position().y, y1);
    engine::Time::SetTimeScale(1.0f);
}

TEST(DescentTest, DangerWarningWhileLowAndItsEnd) {
    LevelWorld w;
    w.gm->GameStart = false;
    w.gm->LineNum = 4;
    w.creator->CreateLine();
    w.creator->CreateLine();
    engine::GameObject* low = w.Line(5);
    engine::GameObject* high = w.Line(6);
    const float danger = -7.0f + 3 * LevelWorld::kStepX;
    low->transform().SetPosition({low->transform().position().x, danger + 0.01f});
    w.rt.Advance(1, 50.0);
    EXPECT_EQ(w.events["BeforeDead"], 0) << "0.006 per step: not yet at the danger height";
    w.rt.Advance(10, 50.0);
    EXPECT_EQ(w.events["BeforeDead"], 10) << "raised in every step at or below the danger height";
    // Destroying the low line ends the warning once; the high one ends nothing.
    w.rt.scene().Destroy(high);
    w.rt.Advance(1, 50.0);
    EXPECT_EQ(w.events["StopDeadBreath"], 0);
    for (Block* b : LevelWorld::BlocksOf(low)) b->Count(0);
    w.rt.Advance(3, 50.0);
    EXPECT_EQ(w.Line(5), nullptr) << "the emptied line removed itself and its entry";
    EXPECT_EQ(w.events["StopDeadBreath"], 1);
}
