// Timed buffs on game time: what each kind changes and restores, the overlap rule, pausing,
// and a failure while a buff runs.
#include <gtest/gtest.h>

#include <vector>

#include "ControllerTestKit.h"
#include "engine/core/Component.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/SaveKeys.h"

using namespace engine;
using controller_test::ControllerWorld;

namespace {

// Starts buffs on a GameMain and steps game time to just before and just after their end,
// comparing firepower, ball speed and line descent with the values set beforehand. Startbuff
// changes one value, announces the kind through the event singleton, where this listener records
// it, and leaves a timed routine to restore the value. The routines share bt1, the buff in effect,
// which is why overlapping buffs influence each other. The failure test needs a whole run, so it
// uses ControllerWorld instead of the fixture.
class BuffListener : public Component {
    BS_COMPONENT(BuffListener)
public:
    std::vector<float> shown;
    void ShowBuffTime(float type) { shown.push_back(type); }
};

class GameMainBuffTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        QEventSingleton::Instance()->Init();
        g = rt.scene().CreateObject("GameMain")->AddComponent<GameMain>();
        listener = rt.scene().CreateObject("Display")->AddComponent<BuffListener>();
        QEventSingleton::Instance()->AddEvent(EventName::ShowBuffTime, listener,
                                              &BuffListener::ShowBuffTime);
        // The values each buff starts from and must return to: doubled firepower gives 6, doubled
        // speed 25, and ice brings the descent to 0.
        g->firepower = 3;
        g->ballSpeed = 12.5f;
        g->blockSetSpeed = 0.3f;
        g->bt1 = BuffType::none;
    }
    void TearDown() override { ResetSingletonsForTests(); }
    /// Game seconds at 50 frames per second (one fixed step per frame).
    void Seconds(double s) { rt.Advance(static_cast<int>(s * 50 + 0.5), 50.0); }

    Runtime rt;
    GameMain* g = nullptr;
    BuffListener* listener = nullptr;
};

}  // namespace

TEST_F(GameMainBuffTest, EachKindChangesItsValueForItsTimeAndRestoresIt) {
    struct Case {
        BuffType kind;
        int fire;
        float speed, descent;
    };
    for (const Case& c :
         {Case{BuffType::BuffFirePower, 6, 12.5f, 0.3f}, Case{BuffType::BuffSpeed, 3, 25.0f, 0.3f},
          Case{BuffType::BuffIce, 3, 12.5f, 0.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        listener->shown.clear();
        g->Startbuff(c.kind, 8);
        EXPECT_EQ(listener->shown, std::vector<float>{static_cast<float>(c.kind)});
        EXPECT_EQ(g->bt1, c.kind);
        EXPECT_EQ(g->tempSerial, static_cast<int>(c.kind));
        // 7.9 s is 395 frames of 20 ms, just short of the 400 that make 8 s. The 0.2 s step below
        // adds 10 more and crosses the end.
        Seconds(7.9);
        EXPECT_EQ(g->firepower, c.fire);
        EXPECT_FLOAT_EQ(g->ballSpeed, c.speed);
        EXPECT_FLOAT_EQ(g->blockSetSpeed, c.descent);
        Seconds(0.2);
        EXPECT_EQ(g->firepower, 3);
        EXPECT_FLOAT_EQ(g->ballSpeed, 12.5f);
        EXPECT_FLOAT_EQ(g->blockSetSpeed, 0.3f);
        EXPECT_EQ(g->bt1, BuffType::none);
    }
}

TEST_F(GameMainBuffTest, PausingDoesNotShortenAFreeze) {
    g->Startbuff(BuffType::BuffIce, 8);
    Seconds(4);
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 20; ++i) rt.Frame(1.0);  // 20 s of real time, no game time
    Time::SetTimeScale(1.0f);
    // 4 s before the pause and 3.9 s after it make 7.9 s of game time, so the freeze must still
    // hold. Had the 20 paused seconds counted, it would have ended long ago.
    Seconds(3.9);
    EXPECT_FLOAT_EQ(g->blockSetSpeed, 0.0f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(g->blockSetSpeed, 0.3f);
}

TEST_F(GameMainBuffTest, SecondBuffOfTheSameKindDoublesOnceAndEndsWithTheFirstTimer) {
    g->Startbuff(BuffType::BuffFirePower, 8);
    Seconds(2);
    g->Startbuff(BuffType::BuffFirePower, 8);
    // 6 and not 12: a second buff of the same kind does not double the doubled value.
    EXPECT_EQ(g->firepower, 6);
    Seconds(6.1);  // t = 8.1: the first routine's end ends the buff in effect
    EXPECT_EQ(g->firepower, 3);
    EXPECT_EQ(g->bt1, BuffType::none);
    Seconds(2.1);  // t = 10.2: the second routine finds no buff and changes nothing
    EXPECT_EQ(g->firepower, 3);
}

TEST_F(GameMainBuffTest, SpeedDuringIceEndsWithTheIceTimer) {
    g->Startbuff(BuffType::BuffIce, 8);
    Seconds(5);
    g->Startbuff(BuffType::BuffSpeed, 8);
    // Starting the speed buff ends the freeze at once, so the descent is back before any timer
    // runs out.
    EXPECT_FLOAT_EQ(g->blockSetSpeed, 0.3f);
    EXPECT_FLOAT_EQ(g->ballSpeed, 25.0f);
    Seconds(3.1);  // t = 8.1
    // The speed buff had only 3.1 of its 8 seconds. The ice routine, due at t = 8, ends whichever
    // buff is in effect, not just its own.
    EXPECT_FLOAT_EQ(g->ballSpeed, 12.5f);
    EXPECT_EQ(g->bt1, BuffType::none);
    g->blockSetSpeed = 0.0f;  // stands in for a later freeze that the t = 13 end must keep
    Seconds(5);               // t = 13.1
    EXPECT_FLOAT_EQ(g->ballSpeed, 12.5f);
    EXPECT_FLOAT_EQ(g->blockSetSpeed, 0.0f);
}

TEST(GameMainBuffFailTest, FailureDuringABuffLeavesTheRunsOwnValues) {
    struct Case {
        BuffType kind;
        bool doubled;
    };
    for (const Case& c : {Case{BuffType::BuffFirePower, false}, Case{BuffType::BuffSpeed, true},
                          Case{BuffType::BuffIce, true}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ControllerWorld w;
        PlayerPrefs::SetInt(SaveKeys::FirstOpenGame, 0);
        PlayerPrefs::SetInt(SaveKeys::FirepowerLevel, 3);
        PlayerPrefs::SetInt(SaveKeys::BallSpeedLevel, 2);
        w.Build();
        GameMain& g = *w.game;
        g.isDoubleBuff = c.doubled;
        w.StartRun();
        w.rt.Advance(40);
        g.Startbuff(c.kind, 8);
        w.rt.Advance(60);
        g.GameFailed();
        // The buff is gone; a doubled run keeps its doubling for a revive.
        const int fire = c.doubled ? 6 : 3;
        EXPECT_EQ(g.firepower, fire);
        EXPECT_EQ(g.firepowerLevel, fire);
        EXPECT_FLOAT_EQ(g.ballSpeed, c.doubled ? 12.8f : 12.6f);
        EXPECT_FLOAT_EQ(g.blockSetSpeed, 0.0f);
        EXPECT_EQ(g.bt1, BuffType::none);
        // The buff's routine is gone: its end never comes. The revive's countdown runs out,
        // and with the run its doubling ends.
        w.rt.Advance(60 * 9);
        EXPECT_FLOAT_EQ(g.blockSetSpeed, 0.0f);
        EXPECT_EQ(g.firepower, 3);
        EXPECT_FLOAT_EQ(g.ballSpeed, 12.6f);
    }
}
