// What crosses the end of a run: two runs in a row start from the same counters, balls go
// back to their pool, a buff started after a failure stays behind, and the one-run doubling
// of the attributes is never stored as levels, however the run ends, while a doubling not
// yet used waits in the store across a restart.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControllerTestKit.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/SaveKeys.h"
#include "ui/RestarUICtr.h"
#include "ui/StartUICtr.h"

using namespace engine;
using controller_test::ControllerWorld;

namespace {

/// The game scene with a ball container, so that the launcher's balls fly, at the start menu
/// past start-up's sign-in check; `seed` writes the store first.
struct RunWorld : ControllerWorld {
    explicit RunWorld(const std::function<void()>& seed = {}) {
        if (seed) seed();
        rt.scene().CreateObject("BallTf")->tag = "BallTf";
        Build(45);
        ui = QUISingleton::Instance();
    }
    ~RunWorld() { Time::SetTimeScale(1.0f); }
    int BallsOut() { return QPoolSingleton::Instance()->GetPoolActiveCount(game->poolName); }
    /// A run under way with balls in the air.
    void Play() {
        StartRun();
        rt.Advance(90);
        ASSERT_EQ(game->gameState, GameState::playing);
        ASSERT_GT(BallsOut(), 0);
    }
    /// The back key, `gap` seconds of real time after the last frame.
    void Back(double gap) {
        rt.Frame(gap);
        Input::InjectKey(KeyCode::Escape);
        rt.Frame(1.0 / 60);
    }
    QUISingleton* ui = nullptr;
};

/// Everything a run starts from, as one comparable text.
std::string RunStart(RunWorld& w) {
    const GameMain& g = *w.game;
    return "wave " + std::to_string(g.currentWave) + " score " + std::to_string(g.currentScore) +
           " stars " + std::to_string(g.currentStar) + " line " + std::to_string(g.LineNum) +
           " shot " + std::to_string(g.ShootBallCount) + " volley " +
           std::to_string(g.maxShootBallCount) + " buff " + std::to_string(int(g.bt1)) + " col " +
           std::to_string(g.isCol) + " opening " + std::to_string(g.GameStart) + " buffPlaced " +
           std::to_string(g.isBuffCreated) + " boss " + std::to_string(g.isCreateBoss) + " fire " +
           std::to_string(g.firepower) + " speed " + std::to_string(g.ballSpeed) + " descent " +
           std::to_string(g.blockSetSpeed) + " balls " + std::to_string(w.BallsOut());
}

/// A buff block of the field breaking now (its count at zero).
void BreakABuffBlock(RunWorld& w, BuffType kind) {
    ASSERT_FALSE(w.Lines().empty());
    Transform* line = w.Lines().back();
    ASSERT_GT(line->childCount(), 0);
    Block* b = line->GetChild(0)->gameObject()->GetComponent<Block>();
    b->_st = SpecialType::buff;
    b->_bt = BlockType2::Common;
    b->_buff = kind;
    b->Count(0);
}

}  // namespace

TEST(RunBoundaryTest, TwoRunsInARowStartFromTheSameCounters) {
    RunWorld w;
    w.StartRun();
    const std::string first = RunStart(w);
    w.rt.Advance(90);
    GameMain& g = *w.game;
    // The run collects what runs collect, then fails; a hit still being counted breaks a
    // firepower block just after.
    g.currentStar = 9;
    g.maxShootBallCount += 2;
    g.isBuffCreated = true;
    g.GameFailed();
    EXPECT_EQ(w.BallsOut(), 0);
    BreakABuffBlock(w, BuffType::BuffFirePower);
    w.rt.Advance(65);
    RestarUICtr* revive = w.ui->TryGetUI<RestarUICtr>();
    ASSERT_TRUE(revive && revive->IsOpen());
    revive->NextClick();  // settlement
    w.ui->OpenPanel<StartUICtr>(ePanelType::Window);

    w.StartRun();  // within the buff's eight seconds
    EXPECT_EQ(RunStart(w), first);
    w.rt.Advance(60 * 9);
    EXPECT_EQ(g.firepower, g.firepowerLevel) << "no buff of the last run ends in this one";
}

TEST(RunBoundaryTest, BallsGoBackToThePoolOnFailureAndOnLeavingFromThePause) {
    {
        RunWorld w;
        w.Play();
        w.game->GameFailed();
        EXPECT_EQ(w.BallsOut(), 0);
        w.rt.Advance(30);
        EXPECT_EQ(w.BallsOut(), 0) << "the launcher fires no more";
    }
    {
        RunWorld w;
        w.Play();
        ASSERT_TRUE(w.Tap("btnStop"));
        ASSERT_TRUE(w.Tap("btnMenu"));
        EXPECT_EQ(w.ui->WindowName(), "StartUICtr");
        EXPECT_EQ(w.BallsOut(), 0);
        w.rt.Advance(30);
        EXPECT_EQ(w.BallsOut(), 0);
    }
}

TEST(RunBoundaryTest, DoubledLevelsAreNeverStoredHoweverTheRunEnds) {
    struct Case {
        const char* how;
        std::function<void(RunWorld&)> end;
    };
    const Case cases[] = {
        {"quit popup confirm",
         [](RunWorld& w) {
             w.Back(1.0);
             ASSERT_TRUE(w.Tap("btnConfirm"));
         }},
        {"double back press",
         [](RunWorld& w) {
             w.Back(1.0);
             w.Back(0.2);
         }},
        {"pause, menu, upgrade screen",
         [](RunWorld& w) {
             ASSERT_TRUE(w.Tap("btnStop"));
             ASSERT_TRUE(w.Tap("btnMenu"));
             ASSERT_TRUE(w.Tap("btnUpgrade"));
             ASSERT_TRUE(w.Tap("imgBg"));
         }},
        {"failure and settlement",
         [](RunWorld& w) {
             w.game->GameFailed();
             w.rt.Advance(65);
             w.ui->TryGetUI<RestarUICtr>()->NextClick();
             w.ui->OpenPanel<StartUICtr>(ePanelType::Window);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A player at levels 3/2/4 with a bought doubling waiting.
        RunWorld w([] {
            controller_test::SeedRecord(0, 3, 2, 4);
            PlayerPrefs::SetInt(SaveKeys::DoubleAttribute, 1);
        });
        ASSERT_TRUE(w.game->isDoubleBuff);
        w.Play();
        EXPECT_EQ(w.game->firepowerLevel, 4);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::DoubleAttribute), 0) << "used by this run";
        c.end(w);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 3);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 2);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 4);
    }
}

TEST(RunBoundaryTest, ADoublingLastsTheWholeRunAPaidReviveIncluded) {
    // Levels 3/2/4 with a doubling and a paid revive waiting.
    RunWorld w([] {
        controller_test::SeedRecord(0, 3, 2, 4);
        PlayerPrefs::SetInt(SaveKeys::DoubleAttribute, 1);
        PlayerPrefs::SetInt(SaveKeys::ReviveCredit, 1);
    });
    w.Play();
    ASSERT_EQ(w.game->firepower, 4);
    w.game->GameFailed();
    w.rt.Advance(65);  // the revive popup
    ASSERT_TRUE(w.Tap("btnWatchAd"));
    ASSERT_EQ(w.game->gameState, GameState::playing);
    EXPECT_EQ(w.game->firepowerLevel, 4);
    EXPECT_EQ(w.game->firepower, 4);
    EXPECT_EQ(w.game->ballSpeedLevel, 8);
    EXPECT_FLOAT_EQ(w.game->ballSpeed, 13.2f);
    EXPECT_EQ(w.game->maxShootBallCount, 12);
    // The run ends for good: the settlement shows and stores the levels the player owns.
    w.game->GameFailed();
    w.rt.Advance(65);
    w.ui->TryGetUI<RestarUICtr>()->NextClick();
    w.rt.Advance(2);
    EXPECT_EQ(w.game->firepowerLevel, 2);
    EXPECT_EQ(w.game->ballSpeedLevel, 4);
    w.ui->OpenPanel<StartUICtr>(ePanelType::Window);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 4);
}

TEST(RunBoundaryTest, ABoughtDoublingWaitsInTheStoreForTheRunThatUsesIt) {
    RunWorld w([] {
        controller_test::SeedRecord(0, 1, 2, 1);
        PlayerPrefs::SetInt(SaveKeys::DoubleAttribute, 1);  // bought in an earlier session
    });
    EXPECT_TRUE(w.game->isDoubleBuff);
    w.StartRun();
    EXPECT_EQ(w.game->firepower, 4);
    EXPECT_FALSE(w.game->isDoubleBuff);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::DoubleAttribute), 0);
}
