// Network time against a real time host on 127.0.0.1: responses parsed into the fields, bad
// bodies and no network, the saved times, and the sign-in popup at start-up.
#include <gtest/gtest.h>

#include "../game/ControllerTestKit.h"
#include "TimeServerKit.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "services/NetTime.h"

using namespace engine;
using services_test::SettleRequests;
using services_test::TimeServer;

namespace {

/// A runtime with a store in a temporary directory and a fresh NetTime.
struct NetWorld {
    NetWorld() : store(dir.path()) {
        PlayerPrefs::SetStore(&store);
        ResetSingletonsForTests();
        net = NetTime::Instance();
    }
    ~NetWorld() {
        ResetSingletonsForTests();
        PlayerPrefs::SetStore(nullptr);
    }
    /// Lets the requests in flight finish and the routines see them.
    void Settle() {
        ASSERT_TRUE(SettleRequests(rt));
        rt.Advance(1);
    }
    prefs_test::TempDir dir;
    PrefStore store;
    Runtime rt;
    NetTime* net = nullptr;
};

}  // namespace

TEST(NetTimeRequestTest, ResponseBodyFillsTheFieldsAndTheTimeText) {
    TimeServer server("2019-03-07 14:05:09");
    NetWorld w;
    w.net->timeURL = server.host();
    LogCapture log;
    // The text is built before the request it starts can answer.
    EXPECT_EQ(w.net->GetCurrentNetTime(), "0|0|0|0|0|0");
    EXPECT_FALSE(w.net->isConnectNet);
    w.Settle();
    EXPECT_TRUE(w.net->isConnectNet);
    EXPECT_EQ(server.served(), 1);
    EXPECT_EQ(w.net->TimeText(), "2019|3|7|14|5|9");
    EXPECT_EQ(w.net->CurrentNetTime(), "2019|3|7|14|5|9");
    EXPECT_EQ(log.Count(LogLevel::Info, "当前网络时间：2019年3月7日14时5分9秒 "), 1);
}

TEST(NetTimeRequestTest, BadBodiesAreLoggedAndKeepWhatParsedBeforeTheFault) {
    struct Case {
        const char* body;
        const char* text;  // fields afterwards, starting from 2000|1|2|3|4|5
        bool error;
    };
    for (const Case& c : {Case{"garbage", "2000|1|2|3|4|5", true},
                          Case{"2020-6-x 1:2:3", "2020|6|2|3|4|5", true},
                          Case{"2020-6-8 1:2", "2020|6|8|1|2|5", true},
                          Case{"2020-6-8 1:2:3:99", "2020|6|8|1|2|3", false},
                          Case{"", "2000|1|2|3|4|5", false}}) {
        SCOPED_TRACE(c.body);
        TimeServer server(c.body);
        NetWorld w;
        w.net->timeURL = server.host() + NetTime::kTimePath;
        w.net->SplitTime("2000-1-2 3:4:5");
        LogCapture log;
        w.net->GetCurrentNetTime();
        w.Settle();
        EXPECT_TRUE(w.net->isConnectNet);
        EXPECT_EQ(w.net->TimeText(), c.text);
        EXPECT_EQ(log.Count(LogLevel::Error, "时间获取错误"), c.error ? 1 : 0);
    }
}

TEST(NetTimeRequestTest, NoNetworkFinishesWithTheFieldsUnchanged) {
    // No time host at all, and a host where nothing listens.
    std::string deadHost;
    {
        TimeServer gone("x");
        deadHost = gone.host();
    }
    for (const std::string& url : {std::string(), deadHost}) {
        SCOPED_TRACE(url);
        NetWorld w;
        w.net->timeURL = url;
        LogCapture log;
        w.net->GetCurrentNetTime();
        w.Settle();
        EXPECT_TRUE(w.net->isConnectNet);
        EXPECT_EQ(w.net->TimeText(), "0|0|0|0|0|0");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "时间请求失败"));
        EXPECT_EQ(log.Count(LogLevel::Info, "当前网络时间：0年0月0日0时0分0秒 "), 1);
    }
}

TEST(NetTimeRequestTest, TheMostRecentCompletionWins) {
    TimeServer early("2019-03-07 14:05:09");
    TimeServer late("2019-03-08 06:00:00");
    NetWorld w;
    w.net->timeURL = early.host();
    w.net->GetCurrentNetTime();
    w.Settle();
    w.net->timeURL = late.host();
    w.net->GetCurrentNetTime();
    w.Settle();
    EXPECT_EQ(w.net->TimeText(), "2019|3|8|6|0|0");
}

TEST(NetTimeRequestTest, RequestUrlAddsTheTimePathToAHost) {
    EXPECT_EQ(NetTime::RequestUrl(""), "");
    EXPECT_EQ(NetTime::RequestUrl("http://h:8080"), "http://h:8080/cgi-bin/cgi_svrtime");
    EXPECT_EQ(NetTime::RequestUrl("http://h/"), "http://h/cgi-bin/cgi_svrtime");
    EXPECT_EQ(NetTime::RequestUrl("http://h/cgi-bin/cgi_svrtime"), "http://h/cgi-bin/cgi_svrtime");
}

TEST(NetTimeRuleTest, EmptyTextStartsNoRequestAndOthersStartTwo) {
    TimeServer server("2019-03-07 14:05:09");
    NetWorld w;
    w.net->timeURL = server.host();
    EXPECT_TRUE(w.net->JudgeIsFirstThisDay(""));
    EXPECT_EQ(HttpModule::Of(w.rt).client().pendingCount(), 0);
    LogCapture log;
    // Before any response the current side is day 0 hour 0: a sign-in stored then is today.
    EXPECT_FALSE(w.net->JudgeIsFirstThisDay("0|0|0|0|0|0"));
    EXPECT_EQ(HttpModule::Of(w.rt).client().pendingCount(), 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "上次登陆时间：0年0月0日0时0分0秒 "), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "0|0|0|0|0|0  0|0|0|0|0|0"), 1);
    w.Settle();
    EXPECT_EQ(server.served(), 2);
    // Now the 7th at 14:00 against a sign-in on the 7th at 03:00: a new day.
    EXPECT_TRUE(w.net->JudgeIsFirstThisDay("2019|3|7|3|0|0"));
}

TEST(NetTimeRuleTest, StringArrayToIntArraySkipsEmptyEntries) {
    EXPECT_EQ(NetTime::StringArraryToIntArrary({"", "3", "", "7"}), (std::vector<int>{3, 7, 0, 0}));
    EXPECT_EQ(NetTime::StringArraryToIntArrary({"2019", "x", "5"}), (std::vector<int>{2019, 5, 0}));
    EXPECT_TRUE(NetTime::StringArraryToIntArrary({}).empty());
}

TEST(NetTimeRuleTest, SaveLastSignInTimeStoresTheCurrentText) {
    NetWorld w;
    w.net->SplitTime("2019-03-07 14:05:09");
    w.net->SaveLastSignInTime();
    EXPECT_EQ(PlayerPrefs::GetString("上次签到时间"), "2019|3|7|14|5|9");
    EXPECT_EQ(w.net->lastSignInTime, "2019|3|7|14|5|9");
    EXPECT_FALSE(w.net->JudgeIsFirstThisDay(w.net->lastSignInTime));
}

TEST(NetTimeRuleTest, TestKeyLogsTheRuleForLastTime) {
    NetWorld w;
    w.rt.AddModule<InputModule>();
    LogCapture log;
    Input::InjectKey(KeyCode::T);
    w.rt.Advance(2);
    EXPECT_EQ(log.Count(LogLevel::Info, "True"), 1);
}

TEST(NetTimeStartupTest, SignInPopupOpensOnlyWhenARequestFinishedAndTodayHasNoSignIn) {
    struct Case {
        const char* name;
        bool host;  // a time host answering the 7th at 14:05
        bool hold;  // its answer still under way after the check
        const char* lastSignIn;
        bool opens;
    };
    for (const Case& c : {Case{"never signed in", true, false, "", true},
                          Case{"signed in yesterday", true, false, "2019|3|6|10|0|0", true},
                          Case{"signed in today", true, false, "2019|3|7|10|0|0", false},
                          Case{"answer still under way", true, true, "", false},
                          Case{"no time host, never signed in", false, false, "", true}}) {
        SCOPED_TRACE(c.name);
        TimeServer server("2019-03-07 14:05:09");
        if (c.hold) server.Hold();
        controller_test::ControllerWorld w;
        PlayerPrefs::SetString("上次签到时间", c.lastSignIn);
        if (c.host) NetTime::Instance()->timeURL = server.host();
        w.Build(0);  // start-up has run its first step: the first time request is out
        if (!c.hold) {
            ASSERT_TRUE(SettleRequests(w.rt));
        }
        w.rt.Advance(14);  // the start menu
        ASSERT_EQ(QUISingleton::Instance()->WindowName(), "StartUICtr");
        EXPECT_TRUE(QUISingleton::Instance()->PopupNames().empty());
        w.rt.Advance(31);  // 0.5 s after the menu
        EXPECT_EQ(NetTime::Instance()->isConnectNet, !c.hold);
        std::vector<std::string> want;
        if (c.opens) want.push_back("SignInUICtr");
        EXPECT_EQ(QUISingleton::Instance()->PopupNames(), want);
        server.Release();
    }
}
