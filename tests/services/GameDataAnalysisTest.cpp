// Analytics: the JSON lines the desktop client writes for start, login, the game's events
// and the end, and the one start event a run sends from the start menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "../game/ControllerTestKit.h"
#include "engine/analytics/JsonLinesAnalyticsClient.h"
#include "engine/core/Log.h"
#include "services/GameDataAnalysis.h"
#include "ui/StartUICtr.h"

using namespace engine;

namespace {

// A missing file yields an empty vector, which the callers' count checks then catch. A line that
// is not valid JSON, even a blank one, throws and fails the test.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Call this before the first frame, because that is when the client is started and the opening
// lines are written. The client is returned so that a test can ask it for its file path.
std::shared_ptr<JsonLinesAnalyticsClient> UseFileClient(Runtime& rt, const std::string& dir) {
    auto client = std::make_shared<JsonLinesAnalyticsClient>(dir);
    AnalyticsModule::Of(rt).SetClient(client);
    return client;
}

}  // namespace

TEST(GameDataAnalysisTest, WritesStartLoginEventsAndEndAsJsonLines) {
    prefs_test::TempDir dir;
    std::string path;
    LogCapture log;
    {
        Runtime rt;
        ResetSingletonsForTests();
        // The path is copied out because the file is read after this scope has ended. By then the
        // singletons are reset and the runtime is destroyed, so the closing "end" line is already
        // in the file.
        path = UseFileClient(rt, dir.path())->path();
        GameDataAnalysis* analysis = GameDataAnalysis::Instance();
        // Reported before the object's first frame: held until the client is started.
        analysis->pageBegin("开始界面");
        // The first frame starts the client and logs in, then lets the held page event through.
        // That is why the page event is expected third, after "start" and "account", although it
        // was reported first.
        rt.Advance(1);
        analysis->OnClickPage("结算界面");
        analysis->OnclickBtn("双倍金币");
        analysis->Buy("金币", 300, 6.0);
        ResetSingletonsForTests();
    }
    const std::vector<nlohmann::json> lines = ReadLines(path);
    // Start, account, the four reported events and the end make seven.
    ASSERT_EQ(lines.size(), 7u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const nlohmann::json& l : lines)
        EXPECT_TRUE(std::regex_match(l.at("time").get<std::string>(), iso)) << l.dump();
    EXPECT_EQ(lines[0]["name"], "start");
    EXPECT_EQ(lines[0]["params"]["channel"], "华为0604");
    EXPECT_EQ(lines[1]["name"], "account");
    const std::string device = lines[1]["params"]["id"];
    EXPECT_FALSE(device.empty());
    EXPECT_EQ(lines[2]["name"], "进入页面");
    // Whole parameter objects are compared, so an unexpected extra key fails as well as a wrong
    // value.
    EXPECT_EQ(lines[2]["params"], (nlohmann::json{{"界面名称", "开始界面"}}));
    EXPECT_EQ(lines[3]["name"], "点击页面");
    EXPECT_EQ(lines[3]["params"], (nlohmann::json{{"界面名称", "结算界面"}}));
    EXPECT_EQ(lines[4]["name"], "点击按钮");
    EXPECT_EQ(lines[4]["params"], (nlohmann::json{{"按钮名称", "双倍金币"}}));
    EXPECT_EQ(lines[5]["name"], "purchase");
    EXPECT_EQ(lines[5]["params"],
              (nlohmann::json{{"item", "金币"}, {"count", 300}, {"price", 6.0}}));
    EXPECT_EQ(lines[6]["name"], "end");
    // The purchase price reads "6" in the log text, while the JSON line keeps it as the number
    // 6.0.
    for (const char* line :
         {"Login ======> ", "访问界面 ======> 开始界面", "点击界面 ======> 结算界面",
          "点击了按钮 ======> 双倍金币", "购买道具 ======> 金币:300:6", "onDestroy"})
        EXPECT_EQ(log.Count(LogLevel::Info, line), 1) << line;

    // The device identifier is kept: a second session logs in with the same one.
    JsonLinesAnalyticsClient again(dir.path());
    // This client is never started, so the identifier has to come from what the first session left
    // in the folder.
    EXPECT_EQ(again.DeviceId(), device);
}

TEST(GameDataAnalysisTest, ASinkTakesTheSameLinesAndNoFileIsWritten) {
    // The browser build's client: the page gets each line, the device stays in the folder.
    prefs_test::TempDir dir;
    std::vector<std::string> lines;
    // The callback holds a reference to the vector, which is declared first and therefore outlives
    // the client.
    JsonLinesAnalyticsClient client(dir.path(), [&](const std::string& l) { lines.push_back(l); });
    client.Start("0123456789ABCDEF0123456789ABCDEF", "web");
    client.SendEvent("进入页面", {{"界面名称", "开始界面"}});
    // Start and one event give exactly two lines; there is no account line because this test does
    // not log in.
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json start = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(start["params"],
              (nlohmann::json{{"appKey", MaskSecret("0123456789ABCDEF0123456789ABCDEF")},
                              {"channel", "web"}}));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["params"]["界面名称"], "开始界面");
    // The sink gets the bare line, without a terminator.
    EXPECT_EQ(lines[1].find('\n'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/analytics.jsonl"));
    const std::string device = client.DeviceId();
    // A second client without a sink finds the same identifier, so the first one stored it even
    // though it wrote no event file.
    EXPECT_EQ(JsonLinesAnalyticsClient(dir.path()).DeviceId(), device);
}

TEST(GameDataAnalysisTest, KeyIsMaskedAndAnUnwritableFileNeverReachesTheGame) {
    // The first four characters stay readable and the rest become asterisks. A two-character value
    // is masked completely, so a short key is not shown whole.
    EXPECT_EQ(MaskSecret("0123456789ABCDEF0123456789ABCDEF"), "0123****************************");
    EXPECT_EQ(MaskSecret("AB"), "**");
    Runtime rt;
    ResetSingletonsForTests();
    UseFileClient(rt, "/nonexistent-dir/for-analytics");
    LogCapture log;
    GameDataAnalysis::Instance()->pageBegin("开始界面");
    rt.Advance(2);
    GameDataAnalysis::Instance()->OnclickBtn("复活");
    // Start, login and both reported events have nowhere to go, yet the warning appears once:
    // later failures are silent and the game calls return normally.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "analytics: cannot write /nonexistent-dir/for-analytics/analytics.jsonl "
                        "(No such file or directory); events are dropped"),
              1);
    ResetSingletonsForTests();
}

TEST(GameDataAnalysisTest, RunFromTheStartMenuSendsOneStartGameEvent) {
    controller_test::ControllerWorld w;
    // The client is installed before Build so that the page event sent at start-up also lands in
    // this file.
    const std::string path = UseFileClient(w.rt, w.dir_.path())->path();
    w.Build(14);
    w.rt.Advance(1);
    auto* menu = QUISingleton::Instance()->TryGetUI<StartUICtr>();
    ASSERT_NE(menu, nullptr);
    menu->StartGame();
    w.rt.Advance(2);
    int starts = 0, pages = 0;
    // The file is read while the runtime is still alive, so this relies on lines reaching the disk
    // as they are written, not at shutdown.
    for (const nlohmann::json& l : ReadLines(path)) {
        if (l["name"] != "进入页面") continue;
        ++pages;
        if (l["params"] == nlohmann::json{{"界面名称", "开始游戏"}}) ++starts;
    }
    // Checking both counts catches a duplicated start event as well as a stray page event under
    // another name.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(pages, 2);  // the start page at start-up, then the run
}
