// Start-up: the start menu appears once the templates are in, the daily sign-in check half
// a second later, and the once-a-day rule it relies on.
#include <gtest/gtest.h>

#include "services/NetTime.h"
#include "tests/game/ControllerTestKit.h"
#include "ui/StartUICtr.h"

using namespace engine;
using controller_test::ControllerWorld;

// Each index holds the first frame on which its condition was seen, with -1 for not yet. The menu
// may appear on the frame where the load flag is first seen or on the next one.
TEST(AppSingletonTest, StartMenuOpensOnlyOnceEveryTemplateIsLoaded) {
    ControllerWorld w;
    w.Build(0);
    QUISingleton* ui = QUISingleton::Instance();
    int loadedAt = -1, shownAt = -1;
    // Both conditions are read before the frame advances, so frame 0 is the state Build(0) leaves.
    // A menu shown before loading ends would stop the loop with loadedAt still -1, and a menu that
    // never comes leaves shownAt at -1; either way an assertion below fails.
    for (int frame = 0; frame < 20 && shownAt < 0; ++frame) {
        if (ui->isLoadFinish && loadedAt < 0) loadedAt = frame;
        if (!ui->WindowName().empty()) shownAt = frame;
        w.rt.Advance(1);
    }
    ASSERT_GE(loadedAt, 0);
    ASSERT_GE(shownAt, loadedAt);
    EXPECT_LE(shownAt - loadedAt, 1);
    EXPECT_EQ(ui->WindowName(), "StartUICtr");
    // The templates were loaded by a routine on the controller's object.
    EXPECT_TRUE(w.game->gameObject()->activeInHierarchy());
    EXPECT_GT(w.game->stepX, 0.0f);
}

TEST(AppSingletonTest, SignInPopupHalfASecondAfterTheMenuWhenTimeIsKnown) {
    struct Case {
        bool known;
        const char* lastSignIn;
        bool opens;
    };
    // The clock reads 7 March 14:05. A sign-in on 6 March lets the popup open and one at 10:00 on
    // the 7th does not; with no known time nothing opens, even though no sign-in is saved.
    for (const Case& c :
         {Case{false, "", false}, Case{true, "", true}, Case{true, "2019|3|6|10|0|0", true},
          Case{true, "2019|3|7|10|0|0", false}}) {
        SCOPED_TRACE(c.lastSignIn);
        ControllerWorld w;
        w.Build(14);
        NetTime* net = NetTime::Instance();
        if (c.known) {
            ASSERT_TRUE(net->SplitTime("2019-03-07 14:05:09"));
        }
        // Set after Build, which reads the saved time at start-up and would replace it, and before
        // the frames in which the check falls due.
        net->lastSignInTime = c.lastSignIn;
        EXPECT_TRUE(QUISingleton::Instance()->PopupNames().empty());
        w.rt.Advance(30);  // 0.5 s after the menu
        std::vector<std::string> want;
        if (c.opens) want.push_back("SignInUICtr");
        EXPECT_EQ(QUISingleton::Instance()->PopupNames(), want);
    }
}

TEST(AppSingletonTest, TheStartupSignInWaitsForTheStartMenuWhenThePlayerHasLeftIt) {
    ControllerWorld w;
    w.Build(14);
    ASSERT_TRUE(NetTime::Instance()->SplitTime("2019-03-07 14:05:09"));
    QUISingleton* ui = QUISingleton::Instance();
    ASSERT_EQ(ui->WindowName(), "StartUICtr");
    // The player starts a run before the check is due.
    w.StartRun();
    // Past the 30 frames after which the check is due, so the empty popup list means it was held
    // back, not that it was still to come.
    w.rt.Advance(40);
    EXPECT_EQ(ui->WindowName(), "InGameUICtr");
    EXPECT_TRUE(ui->PopupNames().empty()) << "no sign-in popup over the run";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(w.game->gameState, GameState::playing);

    // Back at the menu, the check that was due runs.
    ui->OpenPanel<StartUICtr>(ePanelType::Window);
    w.game->GameRestar();
    // Far fewer than 30 frames: the overdue check opens the popup without a new half-second wait.
    w.rt.Advance(2);
    EXPECT_EQ(ui->PopupNames(), std::vector<std::string>{"SignInUICtr"});
    // Once: closing it and coming back opens nothing more.
    ui->ClosePopupPanel();
    ui->OpenPanel<StartUICtr>(ePanelType::Window);
    // Nothing here signed in, so the once-a-day rule would still allow a popup; only the start-up
    // check having been used up keeps the list empty.
    w.rt.Advance(40);
    EXPECT_TRUE(ui->PopupNames().empty());
}

TEST(AppSingletonTest, StartupReadsTheSavedTimesAndStoresNoLoginTimeWithoutAnAnswer) {
    ControllerWorld w;
    // Saved before Build so that start-up finds them. The two times differ, so a mix-up of the
    // keys would show.
    PlayerPrefs::SetString("上次登陆时间", "2019|3|6|10|0|0");
    PlayerPrefs::SetString("上次签到时间", "2019|3|5|9|0|0");
    w.Build(1);
    NetTime* net = NetTime::Instance();
    EXPECT_EQ(net->lastLoadTime, "2019|3|6|10|0|0");
    EXPECT_EQ(net->lastSignInTime, "2019|3|5|9|0|0");
    w.rt.Advance(2);
    EXPECT_TRUE(net->isConnectNet);  // with no time host the first request fails at once
    EXPECT_FALSE(net->isTimeKnown);
    EXPECT_EQ(PlayerPrefs::GetString("上次登陆时间"), "2019|3|6|10|0|0");
}

// Times before 05:00 count to the day before. A sign-in at 03:00 on the 7th belongs to the 6th: at
// 04:59:59 it is still the 6th and the answer is false, at 05:00:00 the 7th begins and it is true.
TEST(NetTimeTest, OnceADayRuleComparesWholeDaysThatBeginAtFive) {
    Runtime rt;
    ResetSingletonsForTests();
    NetTime* net = NetTime::Instance();
    struct Case {
        const char* last;
        const char* now;
        bool first;
    };
    // Saved texts that give no real day (empty, garbage, zeros, 30 February) count as never signed
    // in, while a saved day later than the current one gives false.
    for (const Case& c : {
             Case{"", "2019-03-07 07:00:00", true},
             Case{"2019|3|7|3|0|0", "2019-03-07 07:00:00", true},
             Case{"2019|3|7|3|0|0", "2019-03-07 04:59:59", false},
             Case{"2019|3|7|3|0|0", "2019-03-07 05:00:00", true},
             Case{"2019|3|7|6|0|0", "2019-03-07 23:00:00", false},
             Case{"2019|3|7|6|0|0", "2019-03-08 04:00:00", false},
             Case{"2019|3|7|6|0|0", "2019-03-08 05:00:00", true},
             Case{"2019|3|7|4|0|0", "2019-03-08 02:00:00", true},
             Case{"2019|3|7|6|0|0", "2019-03-09 03:00:00", true},  // two days on, before five
             Case{"2019|3|31|4|0|0", "2019-04-01 09:00:00", true},
             Case{"2019|12|31|23|0|0", "2020-01-01 06:00:00", true},
             Case{"2019|3|7|10|0|0", "2019-04-07 10:00:00", true},   // a month later
             Case{"2019|3|7|10|0|0", "2020-03-07 10:00:00", true},   // a year later
             Case{"2019|3|8|10|0|0", "2019-03-07 10:00:00", false},  // the clock set back
             Case{"2020|1|1|10|0|0", "2019-12-31 10:00:00", false},
             Case{"garbage", "2019-03-07 07:00:00", true},
             Case{"0|0|0|0|0|0", "2019-03-07 07:00:00", true},  // signed in with no known day
             Case{"2019|2|30|10|0|0", "2019-03-07 07:00:00", true},
         }) {
        ASSERT_TRUE(net->SplitTime(c.now));
        EXPECT_EQ(net->JudgeIsFirstThisDay(c.last), c.first) << c.last << " vs " << c.now;
    }
    // Capture starts after the table, whose set-back cases would otherwise add to the count of
    // exactly one error.
    LogCapture log;
    ASSERT_TRUE(net->SplitTime("2019-03-07 10:00:00"));
    net->JudgeIsFirstThisDay("2019|3|8|10|0|0");
    EXPECT_EQ(log.Count(LogLevel::Error, "时间错误！！！"), 1);
}

TEST(NetTimeTest, DayNumbersCountRealCalendarDays) {
    EXPECT_EQ(NetTime::DayNumber(1970, 1, 1), 0);
    // 2000 divides by 400 and keeps its 29 February; 2100 divides by 100 but not by 400 and has
    // none.
    EXPECT_EQ(NetTime::DayNumber(2000, 3, 1) - NetTime::DayNumber(2000, 2, 28), 2);  // leap
    EXPECT_EQ(NetTime::DayNumber(2100, 3, 1) - NetTime::DayNumber(2100, 2, 28), 1);  // not
    EXPECT_EQ(NetTime::DayNumber(2020, 1, 1) - NetTime::DayNumber(2019, 1, 1), 365);
    EXPECT_EQ(NetTime::DayNumber(2024, 1, 1) - NetTime::DayNumber(2023, 1, 1), 365);
    EXPECT_EQ(NetTime::DayNumber(2025, 1, 1) - NetTime::DayNumber(2024, 1, 1), 366);
}
