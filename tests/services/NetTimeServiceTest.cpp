// Network time against a real time host on 127.0.0.1: responses parsed into the fields, bad
// bodies, a host that is down or hangs, the saved times, and the sign-in popup at start-up.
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
    // The store is set before NetTime is created, so that the new object works with this store and
    // not one from another test. dir is declared above store because store is built from its path.
    NetWorld() : store(dir.path()) {
        PlayerPrefs::SetStore(&store);
        ResetSingletonsForTests();
        net = NetTime::Instance();
    }
    // Runs before the members are destroyed: the singletons go while rt and store still exist, and
    // PlayerPrefs lets go of the store before its memory is gone.
    ~NetWorld() {
        ResetSingletonsForTests();
        PlayerPrefs::SetStore(nullptr);
    }
    /// Lets the requests in flight finish and the routines see them.
    void Settle() {
        // A failed ASSERT leaves only Settle, not the test that called it. The extra frame is
        // needed because the routines pick up a finished request when the Runtime advances.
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
    EXPECT_FALSE(w.net->isTimeKnown);
    EXPECT_EQ(w.net->requestsInFlight, 1);
    w.Settle();
    EXPECT_TRUE(w.net->isConnectNet);
    EXPECT_TRUE(w.net->isTimeKnown);
    EXPECT_EQ(w.net->requestsInFlight, 0);
    EXPECT_EQ(w.net->answers, 1);
    EXPECT_EQ(server.served(), 1);
    EXPECT_EQ(w.net->TimeText(), "2019|3|7|14|5|9");
    EXPECT_EQ(w.net->CurrentNetTime(), "2019|3|7|14|5|9");
    EXPECT_EQ(log.Count(LogLevel::Info, "当前网络时间：2019年3月7日14时5分9秒 "), 1);
}

// A body counts only if all six numbers are there and form a real date and time. 2024-02-29 passes
// and 2023-02-29 does not, hour 24 is out of range, and an extra seventh part is ignored. A bad
// body leaves zeros in all fields, even where its year could be read.
TEST(NetTimeRequestTest, OnlyACompleteValidTimeMakesTheDayKnown) {
    struct Case {
        const char* body;
        bool valid;
        const char* text;  // fields afterwards
    };
    for (const Case& c :
         {Case{"garbage", false, "0|0|0|0|0|0"}, Case{"2020-6-x 1:2:3", false, "0|0|0|0|0|0"},
          Case{"2020-6-8 1:2", false, "0|0|0|0|0|0"},
          Case{"9999-99-99 99:99:99", false, "0|0|0|0|0|0"},
          Case{"2024-02-31 25:61:61", false, "0|0|0|0|0|0"},
          Case{"2023-02-29 10:00:00", false, "0|0|0|0|0|0"},
          Case{"2019-03-07 24:00:00", false, "0|0|0|0|0|0"},
          Case{"0-0-0 0:0:0", false, "0|0|0|0|0|0"},
          Case{"<html>busy</html>", false, "0|0|0|0|0|0"},
          Case{"2024-02-29 23:59:59", true, "2024|2|29|23|59|59"},
          Case{"2020-6-8 1:2:3:99", true, "2020|6|8|1|2|3"}, Case{"", false, "0|0|0|0|0|0"}}) {
        SCOPED_TRACE(c.body);
        TimeServer server(c.body);
        NetWorld w;
        // Gives the full address here, where other tests give only the host. Both reach the same
        // path, because RequestUrl does not add it twice.
        w.net->timeURL = server.host() + NetTime::kTimePath;
        LogCapture log;
        w.net->RequestTime();
        w.Settle();
        // isConnectNet says that a request has finished, not that its answer was usable;
        // isTimeKnown says the latter.
        EXPECT_TRUE(w.net->isConnectNet);
        EXPECT_EQ(w.net->isTimeKnown, c.valid);
        EXPECT_EQ(w.net->TimeText(), c.text);
        // Reads as (valid or empty body) ? 0 : 1. An empty body is no valid time either, but it
        // does not log this error.
        EXPECT_EQ(log.Count(LogLevel::Error, "时间获取错误"), c.valid || !*c.body ? 0 : 1);
        // No day is judged against a time that is not known: not even a first sign-in.
        EXPECT_EQ(w.net->JudgeIsFirstThisDay(""), c.valid);
    }
}

TEST(NetTimeRequestTest, ABadAnswerAfterAGoodOneKeepsTheGoodTime) {
    NetWorld w;
    // Feeds the parser directly, without a server. The fields change only after the whole text has
    // passed, so "2020-6-x" must not leave 2020 next to the old month and day.
    ASSERT_TRUE(w.net->SplitTime("2000-1-2 3:4:5"));
    EXPECT_FALSE(w.net->SplitTime("2020-6-x 1:2:3"));  // the year parses, the day does not
    EXPECT_FALSE(w.net->SplitTime("2020-6-8 1:2"));
    EXPECT_TRUE(w.net->isTimeKnown);
    EXPECT_EQ(w.net->TimeText(), "2000|1|2|3|4|5");
}

TEST(NetTimeRequestTest, AHostThatIsDownOrHangsLeavesTheTimeUnknown) {
    // No time host at all, and a host where nothing listens.
    std::string deadHost;
    {
        // Starts a server only to learn an address, then destroys it, so that nothing listens
        // there any more.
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
        // A failed request counts as finished too, even when there was no host to ask. Code that
        // needs the time has to look at isTimeKnown.
        EXPECT_TRUE(w.net->isConnectNet);
        EXPECT_FALSE(w.net->isTimeKnown);
        EXPECT_FALSE(w.net->JudgeIsFirstThisDay(""));
        EXPECT_EQ(w.net->TimeText(), "0|0|0|0|0|0");
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "时间请求失败"));
        EXPECT_EQ(log.Count(LogLevel::Info, "当前网络时间：0年0月0日0时0分0秒 "), 1);
    }
    TimeServer hung("2019-03-07 14:05:09");
    hung.Hold();
    NetWorld w;
    w.net->timeURL = hung.host();
    w.net->RequestTime();
    // Frames pass without an answer: the request stays in flight and the game is not held up by
    // it.
    w.rt.Advance(30);
    EXPECT_EQ(w.net->requestsInFlight, 1);
    EXPECT_FALSE(w.net->isTimeKnown);
    EXPECT_FALSE(w.net->JudgeIsFirstThisDay(""));
    // An answer that comes late is still taken once the host sends it.
    hung.Release();
    w.Settle();
    EXPECT_TRUE(w.net->isTimeKnown);
}

TEST(NetTimeRequestTest, TheMostRecentCompletionWins) {
    TimeServer early("2019-03-07 14:05:09");
    TimeServer late("2019-03-08 06:00:00");
    NetWorld w;
    w.net->timeURL = early.host();
    w.net->GetCurrentNetTime();
    w.Settle();
    // The same NetTime turns to a second host. The first request has already finished, so the
    // second answer replaces the fields.
    w.net->timeURL = late.host();
    w.net->GetCurrentNetTime();
    w.Settle();
    EXPECT_EQ(w.net->TimeText(), "2019|3|8|6|0|0");
}

TEST(NetTimeRequestTest, RequestUrlAddsTheTimePathToAHost) {
    // An empty host stays empty instead of becoming a bare path. The other cases show that a final
    // slash is not doubled and a complete address is left alone.
    EXPECT_EQ(NetTime::RequestUrl(""), "");
    EXPECT_EQ(NetTime::RequestUrl("http://h:8080"), "http://h:8080/cgi-bin/cgi_svrtime");
    EXPECT_EQ(NetTime::RequestUrl("http://h/"), "http://h/cgi-bin/cgi_svrtime");
    EXPECT_EQ(NetTime::RequestUrl("http://h/cgi-bin/cgi_svrtime"), "http://h/cgi-bin/cgi_svrtime");
}

TEST(NetTimeRuleTest, TheRuleStartsNoRequest) {
    TimeServer server("2019-03-07 14:05:09");
    NetWorld w;
    w.net->timeURL = server.host();
    w.net->RequestTime();
    w.Settle();
    LogCapture log;
    EXPECT_TRUE(w.net->JudgeIsFirstThisDay(""));
    EXPECT_TRUE(w.net->JudgeIsFirstThisDay("2019|3|7|3|0|0"));  // 14:00 against 03:00: a new day
    // The date is the same in both calls, yet 03:00 counts as an earlier day and 10:00 does not.
    // The rule therefore looks at the hour as well as the date.
    EXPECT_FALSE(w.net->JudgeIsFirstThisDay("2019|3|7|10|0|0"));
    EXPECT_EQ(HttpModule::Of(w.rt).client().pendingCount(), 0);
    // Three calls give two lines, because an empty saved time is answered without this message.
    EXPECT_EQ(log.Count(LogLevel::Info, "上次登陆时间：2019年3月7日14时5分9秒 "), 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "2019|3|7|3|0|0  2019|3|7|14|5|9"), 1);
    w.Settle();
    EXPECT_EQ(server.served(), 1);
}

TEST(NetTimeRuleTest, StringArrayToIntArraySkipsEmptyEntries) {
    // The numbers are packed to the front and the result keeps the length of the input, so each
    // entry that is empty or not a number leaves a 0 at the end: {"2019", "x", "5"} gives 2019, 5,
    // 0.
    EXPECT_EQ(NetTime::StringArraryToIntArrary({"", "3", "", "7"}), (std::vector<int>{3, 7, 0, 0}));
    EXPECT_EQ(NetTime::StringArraryToIntArrary({"2019", "x", "5"}), (std::vector<int>{2019, 5, 0}));
    EXPECT_TRUE(NetTime::StringArraryToIntArrary({}).empty());
}

TEST(NetTimeRuleTest, SaveLastSignInTimeStoresTheCurrentText) {
    NetWorld w;
    ASSERT_TRUE(w.net->SplitTime("2019-03-07 14:05:09"));
    // Writes the time to the store and to the field, so a check against the field in the same
    // session already says that today is done.
    w.net->SaveLastSignInTime();
    EXPECT_EQ(PlayerPrefs::GetString("上次签到时间"), "2019|3|7|14|5|9");
    EXPECT_EQ(w.net->lastSignInTime, "2019|3|7|14|5|9");
    EXPECT_FALSE(w.net->JudgeIsFirstThisDay(w.net->lastSignInTime));
}

TEST(NetTimeRuleTest, TestKeyLogsTheRuleForLastTime) {
    NetWorld w;
    // NetWorld has no input of its own, so the module is added before a key is injected.
    w.rt.AddModule<InputModule>();
    LogCapture log;
    Input::InjectKey(KeyCode::T);
    w.rt.Advance(2);
    EXPECT_EQ(log.Count(LogLevel::Info, "False"), 1);  // no day known yet
    ASSERT_TRUE(w.net->SplitTime("2019-03-07 14:05:09"));
    Input::InjectKey(KeyCode::T);
    w.rt.Advance(2);
    EXPECT_EQ(log.Count(LogLevel::Info, "True"), 1);  // an empty last time
}

TEST(NetTimeStartupTest, TheLoginTimeIsStoredWhenTheAnswerArrives) {
    TimeServer server("2019-03-07 14:05:09");
    // Holding the answer lets start-up finish without a known time, so the test can look at the
    // store before and after the answer.
    server.Hold();
    controller_test::ControllerWorld w;
    // Must be in place before NetTime is first asked for and before Build, since the saved time is
    // read only once.
    PlayerPrefs::SetString("上次登陆时间", "2019|3|6|10|0|0");
    NetTime::Instance()->timeURL = server.host();
    w.Build(1);
    NetTime* net = NetTime::Instance();
    EXPECT_EQ(net->lastLoadTime, "2019|3|6|10|0|0");
    // Nothing is known yet: the last start-up's time stays.
    EXPECT_EQ(PlayerPrefs::GetString("上次登陆时间"), "2019|3|6|10|0|0");
    server.Release();
    ASSERT_TRUE(SettleRequests(w.rt));
    w.rt.Advance(1);
    EXPECT_EQ(PlayerPrefs::GetString("上次登陆时间"), "2019|3|7|14|5|9");
    EXPECT_EQ(net->lastLoadTime, "2019|3|6|10|0|0");  // read once, at start-up
}

// The popup needs a known time and a saved sign-in that is not from today. A finished request
// alone is not enough, as the case without a host shows.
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
                          Case{"no time host, never signed in", false, false, "", false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the world, so the server is destroyed after it and outlives the requests
        // the world has started.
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
        // Without a host the request ends in failure, so isConnectNet is true there as well and
        // the unknown time is what keeps the popup shut. Only the held answer leaves it false.
        EXPECT_EQ(NetTime::Instance()->isConnectNet, !c.hold);
        std::vector<std::string> want;
        if (c.opens) want.push_back("SignInUICtr");
        // Compares the whole list, so any other popup opened at start-up would fail the test too.
        EXPECT_EQ(QUISingleton::Instance()->PopupNames(), want);
        // Lets a held answer go before the world and then the server are destroyed at the end of
        // this round.
        server.Release();
    }
}
