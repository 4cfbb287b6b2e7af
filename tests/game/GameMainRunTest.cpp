// The game controller through a headless scene: start-up from the saved record, runs with
// and without the double attributes, failure, restart, revive, the line trigger and the
// back key.
#include <gtest/gtest.h>

#include <cmath>

#include "ControllerTestKit.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/WorldClip.h"
#include "framework/audio/QGameSetupSingleton.h"
#include "game/SaveKeys.h"

using namespace engine;
using controller_test::ControllerWorld;

TEST(GameMainStartupTest, FirstLaunchStartsAtLevelOneAndMarksTheDevice) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    EXPECT_EQ(QUISingleton::Instance()->WindowName(), "StartUICtr");
    EXPECT_TRUE(g.isFirsrGame);
    EXPECT_EQ(g.ballCount, 4);
    EXPECT_EQ(g.firepower, 1);
    EXPECT_FLOAT_EQ(g.ballSpeed, 12.5f);
    EXPECT_EQ(g.ballCountLevel, 1);
    EXPECT_EQ(g.firepowerLevel, 1);
    EXPECT_EQ(g.ballSpeedLevel, 1);
    EXPECT_FALSE(g.isCreateGrid);
    EXPECT_FLOAT_EQ(g.startX, 0.06f);
    ASSERT_TRUE(PlayerPrefs::HasKey(SaveKeys::FirstOpenGame));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirstOpenGame, -1), 0);
    // The line generator copied the column step computed by the controller.
    EXPECT_FLOAT_EQ(w.creator->stepX, g.stepX);
}

// The expected numbers follow from a screen 9 wide and 16 high, centred on the origin.
TEST(GameMainStartupTest, LayoutOfAPortraitCamera) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    EXPECT_FLOAT_EQ(g.screenRect.x, -4.5f);
    EXPECT_FLOAT_EQ(g.screenRect.y, -8.0f);
    EXPECT_FLOAT_EQ(g.screenRect.width, 9.0f);
    EXPECT_FLOAT_EQ(g.screenRect.height, 16.0f);
    // Seven columns, each with a gap of 0.12, fill the width exactly: 9 / 7 - 0.12 is about
    // 1.1657, and 7 * (1.1657 + 0.12) = 9. Other tests use stepX + 0.12 as the distance between
    // rows.
    EXPECT_NEAR(g.stepX, 9.0f / 7.0f - 0.12f, 1e-5f);
    EXPECT_EQ(g.bottomLimit, Vector3(0, -7, 0));
    // The field's top is the top bar's lower edge, 160 of the canvas's 1080 units across 9;
    // the top wall's lower face lies there and the lines are drawn only below it.
    EXPECT_NEAR(g.fieldTop, 8.0f - 160.0f * 9.0f / 1080.0f, 1e-5f);
    // A wall's position is its centre. The top wall is 0.5 high, so its centre lies 0.25 above its
    // lower face.
    EXPECT_NEAR(g.topWall->transform().position().y, g.fieldTop + 0.25f, 1e-5f);
    ASSERT_NE(w.creator->GetComponent<engine::WorldClip>(), nullptr);
    EXPECT_FLOAT_EQ(w.creator->GetComponent<engine::WorldClip>()->top, g.fieldTop);
    EXPECT_NEAR(g.bottomWall->transform().position().y, -7.45f, 1e-5f);
    // With a width of 0.5 the inner face is at -4.75 + 0.25 = -4.5, exactly the screen's left
    // edge; the right wall mirrors it.
    EXPECT_NEAR(g.leftWall->transform().position().x, -4.75f, 1e-5f);
    EXPECT_NEAR(g.rightWall->transform().position().x, 4.75f, 1e-5f);
    // Each of these walls is one unit longer than the screen side it covers: 9 + 1 and 16 + 1.
    EXPECT_EQ(g.topWall->size(), Vector2(10.0f, 0.5f));
    EXPECT_EQ(g.leftWall->size(), Vector2(0.5f, 17.0f));
}

// A level below one is raised to 1 first, and the values in play are derived from the repaired
// level, so a bad level never reaches ball count, firepower or speed.
TEST(GameMainStartupTest, SavedLevelsAreReadAndLevelsBelowOneRepaired) {
    struct Case {
        int count, fire, speed;
        int wantCount, wantCountLv, wantFire, wantFireLv, wantSpeedLv;
        float wantSpeed;
    };
    // Ball count is level + 3, firepower is the level, and speed is level * 0.1 + 12.4. In the
    // last row levels 6, 2 and 10 give 9 balls, firepower 2 and speed 13.4; in the first, count
    // level 0 becomes 1 and gives 4 balls.
    const Case cases[] = {
        {0, 5, 3, 4, 1, 5, 5, 3, 12.7f},
        {-2, 0, -1, 4, 1, 1, 1, 1, 12.5f},
        {6, 2, 10, 9, 6, 2, 2, 10, 13.4f},
    };
    for (const Case& c : cases) {
        ControllerWorld w;
        // The presence of this key makes the launch a later one. Its value is 0, the same as a
        // first launch writes.
        PlayerPrefs::SetInt(SaveKeys::FirstOpenGame, 0);
        PlayerPrefs::SetInt(SaveKeys::BallCountLevel, c.count);
        PlayerPrefs::SetInt(SaveKeys::FirepowerLevel, c.fire);
        PlayerPrefs::SetInt(SaveKeys::BallSpeedLevel, c.speed);
        PlayerPrefs::SetInt(SaveKeys::PlayerStar, 77);
        PlayerPrefs::SetInt(SaveKeys::Score, 1234);
        PlayerPrefs::SetInt(SaveKeys::SigninTime, 3);
        w.Build();
        const GameMain& g = *w.game;
        SCOPED_TRACE(c.count);
        EXPECT_FALSE(g.isFirsrGame);
        EXPECT_EQ(g.ballCount, c.wantCount);
        EXPECT_EQ(g.ballCountLevel, c.wantCountLv);
        EXPECT_EQ(g.firepower, c.wantFire);
        EXPECT_EQ(g.firepowerLevel, c.wantFireLv);
        EXPECT_EQ(g.ballSpeedLevel, c.wantSpeedLv);
        EXPECT_FLOAT_EQ(g.ballSpeed, c.wantSpeed);
        EXPECT_EQ(g.star, 77);
        EXPECT_EQ(g.RecordScore, 1234);
        EXPECT_EQ(g.SignInTime, 3);
    }
}

// Levels are held between 1 and 100000, and stars, score, sign-in time and revive credit at no
// less than 0. One bad number must not spoil the rest of the record.
TEST(GameMainStartupTest, StoredNumbersOutsideTheirRangeReadAsTheNearestSoundValue) {
    struct Case {
        const char* key;
        int stored;
        // A pointer to member lets each row name the field that its key is loaded into.
        int GameMain::*field;
        int read;
    };
    const Case cases[] = {
        {SaveKeys::BallCountLevel, 1000000000, &GameMain::ballCountLevel, 100000},
        {SaveKeys::FirepowerLevel, 2147483647, &GameMain::firepowerLevel, 100000},
        {SaveKeys::BallSpeedLevel, -7, &GameMain::ballSpeedLevel, 1},
        {SaveKeys::PlayerStar, -5, &GameMain::star, 0},
        {SaveKeys::Score, -1, &GameMain::RecordScore, 0},
        {SaveKeys::SigninTime, -3, &GameMain::SignInTime, 0},
        {SaveKeys::ReviveCredit, -2, &GameMain::reviveCredit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ControllerWorld w;
        PlayerPrefs::SetInt(SaveKeys::FirstOpenGame, 0);
        // Written before the case's own key, so that the star case overwrites it with -5 while
        // every other case keeps 555 as proof that the record still loads.
        PlayerPrefs::SetInt(SaveKeys::PlayerStar, 555);
        PlayerPrefs::SetInt(c.key, c.stored);
        // The capture has to exist before Build(), since the warnings come while start-up reads
        // the store.
        LogCapture log;
        w.Build();
        EXPECT_EQ(w.game->*c.field, c.read);
        int warnings = 0;
        for (const LogRecord& r : log.records())
            warnings += r.level == LogLevel::Warning && r.message.find(c.key) != std::string::npos;
        EXPECT_EQ(warnings, 1);
        // Every value derived from a level is sound, and so is its cost.
        EXPECT_EQ(w.game->ballCount, w.game->ballCountLevel + 3);
        EXPECT_EQ(w.game->firepower, w.game->firepowerLevel);
        // At level 100000 a cost that overflowed an int could turn negative, which these checks
        // would catch.
        EXPECT_GT(w.game->UpgradeCountCost(), 0);
        EXPECT_GT(w.game->UpgradeFireCost(), 0);
        EXPECT_GT(w.game->UpgradeSpeedCost(), 0);
        // The rest of the record still loads.
        if (c.field != &GameMain::star) {
            // The star case is left out because its own stored value has replaced the 555 and
            // reads as 0.
            EXPECT_EQ(w.game->star, 555);
        }
    }
}

TEST(GameMainStartupTest, AChosenSkinOrBallThatDoesNotExistIsTheFreeOne) {
    // One value below the range and one beyond it; both fall back to serial 0.
    for (int stored : {-1, 42}) {
        SCOPED_TRACE(stored);
        ControllerWorld w;
        PlayerPrefs::SetInt(SaveKeys::Used, stored);
        PlayerPrefs::SetInt(SaveKeys::BallUsed, stored);
        LogCapture log;
        w.Build();
        EXPECT_EQ(w.creator->effectSerial, 0);
        EXPECT_EQ(w.creator->ballSkinSerial, 0);
        EXPECT_FALSE(w.creator->blockColors.empty());
        // A run's blocks find their break effect: no error per block.
        w.StartRun();
        w.rt.Advance(5);
        EXPECT_FALSE(w.Lines().empty());
        EXPECT_FALSE(log.Contains(LogLevel::Error, "没有找到特效"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "used"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "ballUsed"));
    }
}

// A missing key means on, as the music switch shows here, and a stored value other than 0 can only
// mean off. The audio singleton must receive the same switches as the controller.
TEST(GameMainStartupTest, SoundSwitchesAreStoredInverted) {
    ControllerWorld w;
    PlayerPrefs::SetInt(SaveKeys::IsOnSound, 2);  // not a value the game writes: off
    w.Build();
    EXPECT_FALSE(w.game->isOn_Sound);
    EXPECT_TRUE(w.game->isOn_Music);
    EXPECT_FALSE(QGameSetupSingleton::Instance()->_effect);
    EXPECT_TRUE(QGameSetupSingleton::Instance()->_music);
}

TEST(GameMainRunTest, StartMakesThreeLinesAndPlaysHalfASecondLater) {
    ControllerWorld w;
    w.Build();
    w.StartRun();
    GameMain& g = *w.game;
    EXPECT_TRUE(g.gameUiCtr);
    EXPECT_TRUE(g.isCreateGrid);
    EXPECT_EQ(g.LineNum, 3);
    EXPECT_EQ(w.Lines().size(), 3u);
    EXPECT_EQ(g.gameState, GameState::start);
    w.rt.Advance(25);  // 0.42 s
    EXPECT_EQ(g.gameState, GameState::start);
    // 31 frames at 60 per second are about 0.52 s, just past the half second. Other tests advance
    // 31 frames after StartRun() for this reason.
    w.rt.Advance(6);
    EXPECT_EQ(g.gameState, GameState::playing);
}

// The seed is 0 stars and levels 3, 2 and 4 for ball count, firepower and speed. Doubled,
// firepower goes from 2 to 4, speed level from 4 to 8 (0.8 + 12.4 = 13.2) and the volley from 3 +
// 3 = 6 balls to 12.
TEST(GameMainRunTest, DoubleAttributesLastOneRunAndAreNeverStored) {
    ControllerWorld w;
    controller_test::SeedRecord(0, 3, 2, 4);
    w.Build();
    GameMain& g = *w.game;
    // Must be set before StartRun(), which applies the doubling and clears the flag, so that one
    // purchase serves one run.
    g.isDoubleBuff = true;
    w.StartRun();
    EXPECT_EQ(g.firepower, 4);
    EXPECT_EQ(g.firepowerLevel, 4);
    EXPECT_EQ(g.ballSpeedLevel, 8);
    EXPECT_FLOAT_EQ(g.ballSpeed, 13.2f);
    EXPECT_EQ(g.maxShootBallCount, 12);
    EXPECT_FALSE(g.isDoubleBuff);
    w.rt.Advance(40);

    LogCapture log;
    g.GameFailed();
    EXPECT_EQ(w.rt.vibrations(), 1);
    EXPECT_EQ(g.gameState, GameState::failed);
    // Failure puts back the levels as well as the values derived from them; otherwise the Save()
    // further down would store the doubled ones.
    EXPECT_EQ(g.firepowerLevel, 2);
    EXPECT_EQ(g.firepower, 2);
    EXPECT_EQ(g.ballSpeedLevel, 4);
    EXPECT_FLOAT_EQ(g.ballSpeed, 12.8f);
    EXPECT_FLOAT_EQ(g.blockSetSpeed, 0.0f);
    EXPECT_FALSE(g.isCreateBall || g.isCreateGrid || g.isCreateBoss || g.isReady);
    EXPECT_EQ(g.bt1, BuffType::none);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // The revive offer opens one second of game time later.
    w.rt.Advance(55);
    // 55 frames are about 0.92 s, still short of the second; the 10 after them bring it to about
    // 1.08 s.
    EXPECT_TRUE(QUISingleton::Instance()->PopupNames().empty());
    w.rt.Advance(10);
    ASSERT_EQ(QUISingleton::Instance()->PopupNames().size(), 1u);
    EXPECT_EQ(QUISingleton::Instance()->PopupNames()[0], "RestarUICtr");

    g.Save();
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 4);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 3);
    // The next run is not doubled.
    w.StartRun();
    EXPECT_EQ(g.firepower, 2);
    EXPECT_EQ(g.maxShootBallCount, 6);
}

TEST(GameMainRunTest, LineTriggerWaitsOneRowOrTwoAfterTheBossLine) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    w.StartRun();
    w.rt.Advance(31);
    ASSERT_EQ(g.gameState, GameState::playing);
    const float pitch = g.stepX + 0.12f;
    for (int lineNum : {5, 12}) {
        SCOPED_TRACE(lineNum);
        g.LineNum = lineNum;
        // This reference stays with the old container when lastBlockSet moves on to a new line, so
        // the moves below always act on the line that was newest at the start of the pass.
        Transform& newest = g.lastBlockSet->transform();
        // Read anew in each pass, because the second pass works on the line that the first one
        // produced.
        const float made = w.creator->vector.y;
        const int before = static_cast<int>(w.Lines().size());
        // The containers descend on their own; place the newest one by hand for the test.
        g.blockSetSpeed = 0.0f;
        newest.SetPosition({newest.position().x, made - pitch * 0.9f});
        w.rt.Advance(1);
        newest.SetPosition({newest.position().x, made - pitch * 1.1f});
        w.rt.Advance(1);
        const int afterOneRow = static_cast<int>(w.Lines().size());
        if (lineNum < 12) {
            EXPECT_EQ(afterOneRow, before + 1);
        } else {
            EXPECT_EQ(afterOneRow, before);
            newest.SetPosition({newest.position().x, made - pitch * 2.1f});
            w.rt.Advance(1);
            EXPECT_EQ(static_cast<int>(w.Lines().size()), before + 1);
            EXPECT_EQ(g.LineNum, 1);
            EXPECT_EQ(g.currentWave, 2);
        }
    }
}

TEST(GameMainRunTest, NewestLineDestroyedGivesANewLineNextFrame) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    w.StartRun();
    w.rt.Advance(31);
    // With the descent stopped, no line can come from the distance rule, so a new one can only be
    // due to the destroyed container. It also keeps the new line at its creation height for the
    // last check.
    g.blockSetSpeed = 0.0f;
    const int line = g.LineNum;
    w.rt.scene().Destroy(g.lastBlockSet.get());
    w.rt.Advance(2);
    EXPECT_EQ(g.LineNum, line + 1);
    ASSERT_TRUE(g.lastBlockSet);
    // The line's centre starts half a column step above the field's top: 6.6667 + 0.5829 is about
    // 7.2495.
    EXPECT_NEAR(g.lastBlockSet->transform().position().y, g.fieldTop + g.stepX * 0.5f, 1e-4f);
}

TEST(GameMainRunTest, RevivePushesEveryLineUpFiveRowsAndKeepsTheRun) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    w.StartRun();
    w.rt.Advance(120);
    g.currentScore = 321;
    g.currentStar = 4;
    g.GameFailed();
    // Set by hand after the failure to show that Reborn() clears it.
    g.isCol = true;
    // 70 frames are about 1.17 s, enough for the revive offer to open. The heights are recorded
    // only after this wait, so that the difference measured later is the push alone.
    w.rt.Advance(70);
    std::vector<float> before;
    for (Transform* t : w.Lines()) before.push_back(t->position().y);
    const int lines = static_cast<int>(before.size());
    ASSERT_GT(lines, 0);
    const int lineNum = g.LineNum;

    g.Reborn();
    EXPECT_EQ(g.gameState, GameState::playing);
    EXPECT_TRUE(g.isCreateBall && g.isCreateGrid);
    EXPECT_FALSE(g.isCol);
    EXPECT_FLOAT_EQ(g.blockSetSpeed, 0.3f);
    EXPECT_EQ(g.currentScore, 321);
    EXPECT_EQ(g.currentStar, 4);
    ASSERT_EQ(static_cast<int>(w.Lines().size()), lines);
    for (int i = 0; i < lines; ++i) {
        Transform* t = w.Lines()[static_cast<size_t>(i)];
        // Five rows are 5 * 9 / 7, about 6.43 units. Lines are matched by index, which relies on
        // Lines() giving the same order before and after the revive.
        EXPECT_NEAR(t->position().y - before[static_cast<size_t>(i)], 5 * (g.stepX + 0.12f), 1e-4f);
        EXPECT_NEAR(t->position().x, g.screenRect.xMin() + g.stepX * 0.5f, 1e-4f);
    }
    // The overlay stops game time; the newest line is far above its creation height, so
    // no line comes until it has come back down.
    Time::SetTimeScale(1.0f);
    w.rt.Advance(30);
    EXPECT_EQ(g.LineNum, lineNum);
}

// Leaving by restart must undo the doubling just as a failure does: from level 1, firepower is
// back at 1 and speed at 12.5.
TEST(GameMainRunTest, RestartDestroysEveryLineAndEndsTheRun) {
    ControllerWorld w;
    w.Build();
    GameMain& g = *w.game;
    g.isDoubleBuff = true;
    w.StartRun();
    w.rt.Advance(31);
    g.GameRestar();
    // The lines are counted only after a further frame has run.
    w.rt.Advance(1);
    EXPECT_TRUE(w.Lines().empty());
    EXPECT_EQ(g.gameState, GameState::failed);
    EXPECT_EQ(g.firepower, 1);
    EXPECT_FLOAT_EQ(g.ballSpeed, 12.5f);
    EXPECT_FALSE(g.isCreateGrid);
    // No line is asked for while failed.
    w.rt.Advance(30);
    EXPECT_TRUE(w.Lines().empty());
}

TEST(GameMainBackKeyTest, DoublePressOnRealTimeWhileGameTimeIsStopped) {
    // One gap on each side of the 0.5 s window.
    for (double gap : {0.3, 0.6}) {
        SCOPED_TRACE(gap);
        ControllerWorld w;
        w.Build();
        GameMain& g = *w.game;
        // Set in the field only and not in the store, so the key's presence afterwards tells
        // whether a save took place.
        g.star = 42;
        w.rt.Frame(1.0);  // well past start-up, so the first press opens a fresh window
        Time::SetTimeScale(0.0f);
        Input::InjectKey(KeyCode::Escape);
        w.rt.Frame(1.0 / 60);
        EXPECT_EQ(QUISingleton::Instance()->PopupNames(), std::vector<std::string>{"QuitUICtr"});
        EXPECT_FALSE(w.rt.quitRequested());
        const float opened = g.firstClicked;  // the press opened a window at its real time
        EXPECT_FLOAT_EQ(opened, g.secondClicked);
        // The second press is handled in a frame of 1/60 s, so this one is shorter by that much
        // and the two presses lie exactly gap apart.
        w.rt.Frame(gap - 1.0 / 60);
        Input::InjectKey(KeyCode::Escape);
        w.rt.Frame(1.0 / 60);
        if (gap < 0.5) {
            EXPECT_TRUE(w.rt.quitRequested());
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 42);
            EXPECT_FLOAT_EQ(g.firstClicked, opened);  // inside the window: none opened anew
        } else {
            EXPECT_FALSE(w.rt.quitRequested());
            // Too late for the first window: the second press opened a new one.
            EXPECT_GT(g.firstClicked, opened);
            EXPECT_FLOAT_EQ(g.firstClicked, g.secondClicked);
            EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
            EXPECT_EQ(QUISingleton::Instance()->PopupNames(),
                      std::vector<std::string>{"QuitUICtr"});
        }
        // The time scale is static and would otherwise stay at 0 for the next pass and for later
        // tests.
        Time::SetTimeScale(1.0f);
    }
}

// Until the record is loaded, the controller's fields do not hold the player's numbers, and saving
// them on quit would overwrite the stored stars and levels.
TEST(GameMainBackKeyTest, PressesBeforeStartUpHasReadTheRecordSaveNothing) {
    ControllerWorld w;
    controller_test::SeedRecord(555, 5, 7, 4);
    w.Build(1);  // the templates are still loading
    ASSERT_FALSE(w.game->IsRecordLoaded());
    LogCapture log;
    Input::InjectKey(KeyCode::Escape);
    w.rt.Frame(1.0 / 60);
    // The presses are 0.1 + 1/60, about 0.12 s apart, well inside the double-press window.
    w.rt.Frame(0.1);
    Input::InjectKey(KeyCode::Escape);
    w.rt.Frame(1.0 / 60);
    EXPECT_TRUE(w.rt.quitRequested()) << "a double press still quits";
    EXPECT_FALSE(log.Contains(LogLevel::Error, "PanelPath"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 555);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 5);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 7);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 4);
}

// A press this early lies within 0.5 s of the initial firstClicked of 0, yet it must count as a
// first press and open the quit popup.
TEST(GameMainBackKeyTest, OnePressRightAfterStartUpDoesNotQuit) {
    ControllerWorld w;
    w.Build();
    Input::InjectKey(KeyCode::Escape);
    w.rt.Frame(1.0 / 60);  // real time about 0.02 s: within 0.5 s of the field's initial 0
    EXPECT_FALSE(w.rt.quitRequested());
    EXPECT_EQ(QUISingleton::Instance()->PopupNames(), std::vector<std::string>{"QuitUICtr"});
}
