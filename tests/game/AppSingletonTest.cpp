// Start-up: the start menu appears once the templates are in, the daily sign-in check half
// a second later, and the once-a-day rule it relies on.
#include <gtest/gtest.h>

#include "ControllerTestKit.h"
#include "services/NetTime.h"

using namespace engine;
using controller_test::ControllerWorld;

// Runs start-up in a ControllerWorld scene and watches what appears, frame by frame or after a set
// delay. Build() advances the frames in which start-up reads the store, loads the templates and
// opens the menu; the sign-in check follows later and uses NetTime's fields as they stand then.
// The last test calls the once-a-day rule directly, with no scene objects.
TEST(AppSingletonTest, StartMenuOpensOnlyOnceEveryTemplateIsLoaded) {
    ControllerWorld w;
    w.Build(0);
    QUISingleton* ui = QUISingleton::Instance();
    int loadedAt = -1, shownAt = -1;
    // State is read before each Advance, so frame 0 is the scene before any frame has run. The cap
    // of 20 turns a menu that never opens into a failed assertion, not an endless loop.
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
        bool connected;
        const char* lastSignIn;
        bool opens;
    };
    for (const Case& c :
         {Case{false, "", false}, Case{true, "", true}, Case{true, "2019|3|6|10|0|0", true},
          Case{true, "2019|3|7|10|0|0", false}}) {
        SCOPED_TRACE(c.lastSignIn);
        ControllerWorld w;
        w.Build(14);
        NetTime* net = NetTime::Instance();
        // Set after Build, because start-up writes the connection flag and the last sign-in
        // itself, and before the delayed check reads them.
        net->isConnectNet = c.connected;
        net->day = 7;
        net->hour = 14;
        net->lastSignInTime = c.lastSignIn;
        EXPECT_TRUE(QUISingleton::Instance()->PopupNames().empty());
        w.rt.Advance(30);  // 0.5 s after the menu
        std::vector<std::string> want;
        if (c.opens) want.push_back("SignInUICtr");
        EXPECT_EQ(QUISingleton::Instance()->PopupNames(), want);
    }
}

TEST(AppSingletonTest, StartupStoresTheLoginTimeAndReadsTheSignInTime) {
    ControllerWorld w;
    // Written after the world exists, since its constructor installs the store and fills the
    // sign-in key with zeros, and before Build, which reads both keys.
    PlayerPrefs::SetString("上次登陆时间", "2019|3|6|10|0|0");
    PlayerPrefs::SetString("上次签到时间", "2019|3|5|9|0|0");
    w.Build(1);
    NetTime* net = NetTime::Instance();
    EXPECT_EQ(net->lastLoadTime, "2019|3|6|10|0|0");
    EXPECT_EQ(net->lastSignInTime, "2019|3|5|9|0|0");
    // The field keeps the previous login while the stored key already holds the present one.
    EXPECT_EQ(PlayerPrefs::GetString("上次登陆时间"), net->GetCurrentNetTime());
    EXPECT_TRUE(net->isConnectNet);  // with no time host the first request fails at once
}

TEST(NetTimeTest, OnceADayRuleTurnsTheDayInTheEarlyMorning) {
    Runtime rt;
    ResetSingletonsForTests();
    NetTime* net = NetTime::Instance();
    struct Case {
        const char* last;
        int day, hour;
        bool first;
    };
    // After 6:00 on the 7th, the 8th at 4 is still the same day and at 5 a new one. After 3:00 on
    // the 7th, 7:00 that day is a first.
    for (const Case& c : {Case{"", 7, 7, true}, Case{"2019|3|7|3|0|0", 7, 7, true},
                          Case{"2019|3|7|3|0|0", 7, 5, false}, Case{"2019|3|7|6|0|0", 7, 23, false},
                          Case{"2019|3|7|6|0|0", 8, 4, false}, Case{"2019|3|7|6|0|0", 8, 5, true},
                          Case{"2019|3|7|4|0|0", 8, 2, true}, Case{"2019|3|31|4|0|0", 1, 9, true},
                          Case{"garbage", 7, 7, true}}) {
        net->day = c.day;
        net->hour = c.hour;
        EXPECT_EQ(net->JudgeIsFirstThisDay(c.last), c.first)
            << c.last << " vs " << c.day << " " << c.hour;
    }
    // Created after the table, whose own 31st-to-1st case would add to the count.
    LogCapture log;
    net->day = 1;
    net->JudgeIsFirstThisDay("2019|3|31|4|0|0");
    EXPECT_EQ(log.Count(LogLevel::Error, "时间错误！！！"), 1);
}
