// The desktop host: confirm, cancel and ask (an overlay tapped through the real input path),
// results delivered at the start of a frame, the "host" script kind, the "purchases" dump,
// and the real binary delivering a scripted result.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/AppSettings.h"
#include "engine/app/InputScript.h"
#include "engine/app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/store/StoreTestKit.h"

using namespace engine;
using storetest::StoreScene;
namespace fs = std::filesystem;

namespace {

std::string OverlayQuestion() {
    GameObject* q = Runtime::Current().scene().Find("txtQuestion");
    Text* t = q ? q->GetComponent<Text>() : nullptr;
    return t ? t->text() : "";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(HostModeTest, SettingsChooseTheAnswer) {
    struct Case {
        const char* setting;
        bool headless;
        HostMode mode;
    };
    const Case cases[] = {
        {"confirm", false, HostMode::Confirm}, {"confirm", true, HostMode::Confirm},
        {"cancel", false, HostMode::Cancel},   {"cancel", true, HostMode::Cancel},
        {"ask", false, HostMode::Ask},         {"", false, HostMode::Ask},
        {"", true, HostMode::Confirm},         {"maybe", true, HostMode::Confirm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveHostMode(c.setting, c.headless), c.mode)
            << "\"" << c.setting << "\" headless " << c.headless;
    // Headless "ask" is only honoured once it differs from the settings' default.
    EXPECT_EQ(ResolveHostMode("ask", true),
              AppSettings{}.host == "ask" ? HostMode::Confirm : HostMode::Ask);
}

TEST(HostModeTest, PricesKeepOneToTwoDecimals) {
    EXPECT_EQ(FormatHostPrice(6.0f), "6.0");
    EXPECT_EQ(FormatHostPrice(1.99f), "1.99");
    EXPECT_EQ(FormatHostPrice(328.0f), "328.0");
    EXPECT_EQ(FormatHostPrice(0.5f), "0.5");
}

TEST(DesktopHostTest, ConfirmDeliversTheKeyOnceAtTheStartOfTheNextFrame) {
    StoreScene s;
    ASSERT_EQ(s.desktop().mode(), HostMode::Confirm);  // no app: tests confirm
    LogCapture log;
    s.bridge->GameToAndroid("gold_1500");
    EXPECT_EQ(s.game()->star, 0);  // never granted inside the request
    EXPECT_EQ(s.host().pendingResults(), 1u);

    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 1500);
    EXPECT_EQ(s.events.raised, (std::vector<std::string>{EventName::UpdateCoinShow}));
    s.rt.Advance(3);
    EXPECT_EQ(s.game()->star, 1500);  // exactly one result per purchase
    ASSERT_EQ(s.host().results().size(), 1u);
    EXPECT_TRUE(s.host().results()[0].delivered);
    EXPECT_EQ(s.host().requests()[0].answer, "confirmed");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "purchase request \"gold_1500\""));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GetPayMessgae gold_1500"));
}

TEST(DesktopHostTest, CancelGrantsNothingAndTellsTheGameTheQuestionIsOver) {
    StoreScene s;
    s.desktop().SetMode(HostMode::Cancel);
    s.bridge->GameToAndroid("Resurrection_life");
    EXPECT_EQ(s.bridge->waitingFor(), "Resurrection_life");
    s.rt.Advance(2);
    EXPECT_TRUE(s.events.raised.empty());
    ASSERT_EQ(s.host().results().size(), 1u);
    EXPECT_FALSE(s.host().results()[0].paid);
    EXPECT_TRUE(s.host().results()[0].delivered);
    EXPECT_EQ(s.bridge->waitingFor(), "");
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    EXPECT_EQ(s.host().requests()[0].answer, "cancelled");
}

TEST(DesktopHostTest, AskShowsTheOverlayAndATapOnConfirmGrants) {
    StoreScene s;
    s.desktop().SetMode(HostMode::Ask);
    s.bridge->GameToAndroid("gold_300");
    ASSERT_NE(s.desktop().overlay(), nullptr);
    EXPECT_EQ(OverlayQuestion(), "Pay 6.0 for 300金币?");
    s.rt.Advance(5);
    EXPECT_EQ(s.game()->star, 0);  // waits for the player, however long

    // The dim swallows a press beside the card; only the button answers.
    s.Tap({20, 20});
    EXPECT_TRUE(s.desktop().asking());
    s.Tap(s.Centre(DesktopHost::kConfirmButton));
    EXPECT_EQ(s.game()->star, 300);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 300);
    EXPECT_FALSE(s.desktop().asking());
    EXPECT_EQ(s.host().requests()[0].answer, "confirmed");
    // The dim fades out over a moment of real time, then the overlay is gone.
    s.rt.Advance(30);
    EXPECT_EQ(s.desktop().overlay(), nullptr);
    EXPECT_EQ(s.rt.scene().Find(DesktopHost::kOverlayName), nullptr);
}

TEST(DesktopHostTest, QuestionsPutWhileOneShowsWaitTheirTurn) {
    // The game asks one at a time; another caller of the activity may not.
    StoreScene s;
    s.desktop().SetMode(HostMode::Ask);
    auto pay = [&](const char* key, float price, const char* name) {
        s.bridge->_jo->Call("Pay", {price, std::string(name), std::string("d"), std::string(key)});
    };
    pay("gold_double", 30.0f, "永久双倍金币");
    pay("gold_20000", 328.0f, "20000金币");
    EXPECT_EQ(OverlayQuestion(), "Pay 30.0 for 永久双倍金币?");
    EXPECT_EQ(s.desktop().waitingRequests(), 1u);
    s.Tap(s.Centre(DesktopHost::kCancelButton));
    EXPECT_EQ(OverlayQuestion(), "Pay 328.0 for 20000金币?");
    s.Tap(s.Centre(DesktopHost::kConfirmButton));
    std::vector<std::string> answers;
    for (const auto& r : s.host().requests()) answers.push_back(r.answer);
    EXPECT_EQ(answers, (std::vector<std::string>{"cancelled", "confirmed"}));
    EXPECT_EQ(s.game()->star, 0);  // the bridge asked for neither
}

TEST(DesktopHostTest, ASecondTapRightAfterAnAnswerNeverReachesTheScreenBeneath) {
    StoreScene s;
    s.desktop().SetMode(HostMode::Ask);
    // A buy button of the game right under the overlay's confirm button.
    s.bridge->GameToAndroid("gold_300");
    const Vector2 confirm = s.Centre(DesktopHost::kConfirmButton);
    GameObject* under = s.Rect("btnUnder", s.root(), {1080, 1920});
    under->AddComponent<Image>();
    int clicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] {
        ++clicks;
        SDKManager::Instance()->GameToAndroid("gold_1500");
    });
    s.Tap(confirm);
    s.Tap(confirm);  // the double tap's second press, a frame later
    s.rt.Advance(6);
    s.Tap(confirm);  // and a third, 0.2 s on
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.host().requests().size(), 1u);
    EXPECT_EQ(s.game()->star, 300);
    // Once the overlay is gone the game's own button answers again.
    s.rt.Advance(30);
    s.Tap(confirm);
    EXPECT_EQ(clicks, 1);
}

TEST(DesktopHostTest, OverlayDrawsAboveTheGameInTheGameLook) {
    StoreScene s;
    RenderOptions o;
    o.headless = true;
    auto& render = s.rt.AddModule<RenderModule>(o);
    ASSERT_TRUE(render.ok());
    // A bright panel of the game under the overlay, to see the dim over it.
    auto* panel = s.ImageRect("imgUnder", s.root(), {1080, 1920});
    panel->SetColor({1, 1, 1, 1});
    s.desktop().SetMode(HostMode::Ask);
    s.bridge->GameToAndroid("attribute_double");
    s.rt.Advance(1);

    fs::path dir = fs::temp_directory_path() / ("ballstream_store_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "pay_overlay.png").string();
    ASSERT_TRUE(render.SaveScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    auto at = [px](Vector2 p) {
        uint32_t v = static_cast<uint32_t*>(
            px->pixels)[static_cast<int>(p.y) * px->pitch / 4 + static_cast<int>(p.x)];
        return std::array<int, 3>{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
    };
    auto corner = at({10, 10});  // white dimmed to 40 %
    EXPECT_NEAR(corner[0], 102, 6);
    EXPECT_NEAR(corner[2], 102, 6);
    Vector2 confirm = s.Centre(DesktopHost::kConfirmButton);
    auto orange = at({confirm.x, confirm.y + 20});
    EXPECT_GT(orange[0], 200);
    EXPECT_LT(orange[2], 120);
    Vector2 cancel = s.Centre(DesktopHost::kCancelButton);
    auto blue = at({cancel.x, cancel.y + 20});
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 120);
    SDL_FreeSurface(px);
    if (!std::getenv("BALLSTREAM_KEEP_SHOTS")) fs::remove_all(dir);
}

TEST(HostScriptTest, HostEventsDeliverAnyMessageWhenDueAndOnlyAnAskedOneIsGranted) {
    StoreScene s;
    s.desktop().SetMode(HostMode::Ask);
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("{\"at\": 0.1, \"host\": \"gold_7000\"}\n"
                     "{\"at\": 0.2, \"host\": \"not_a_product\"}\n"
                     "{\"at\": 0.3, \"host\": \"gold_7000\"}\n",
                     "inline", error))
        << error;
    s.bridge->GameToAndroid("gold_7000");
    ASSERT_TRUE(script.RunDue(0.05, error));
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 0);
    ASSERT_TRUE(script.RunDue(0.15, error));
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 7700);  // the host's answer to the question asked
    ASSERT_TRUE(script.RunDue(0.25, error));
    s.rt.Advance(1);
    EXPECT_EQ(s.bridge->MessageFromAndroid, "not_a_product");
    ASSERT_TRUE(script.RunDue(0.35, error));
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 7700);  // a replay grants nothing
    EXPECT_EQ(s.host().results().size(), 3u);
    EXPECT_TRUE(script.finished());

    InputScript bad;
    EXPECT_FALSE(bad.Parse("{\"at\": 0, \"host\": 300}\n", "bad.jsonl", error));
    EXPECT_NE(error.find("bad.jsonl:1"), std::string::npos) << error;
}

TEST(HostScriptTest, PurchasesDumpListsRequestsAndResults) {
    StoreScene s;
    s.bridge->GameToAndroid("gold_300");
    s.rt.Advance(1);
    s.desktop().SetMode(HostMode::Cancel);
    s.bridge->GameToAndroid("gold_1500");
    s.host().PostResult("stray");
    s.rt.Advance(1);
    nlohmann::json p = StateDump::Collect()["purchases"];
    EXPECT_EQ(p["calls"], nlohmann::json({"login", "Check", "Pay", "Pay"}));
    ASSERT_EQ(p["requests"].size(), 2u);
    EXPECT_EQ(p["requests"][0]["key"], "gold_300");
    EXPECT_EQ(p["requests"][0]["name"], "300金币");
    EXPECT_EQ(p["requests"][0]["answer"], "confirmed");
    EXPECT_EQ(p["requests"][1]["answer"], "cancelled");
    ASSERT_EQ(p["results"].size(), 3u);
    EXPECT_EQ(p["results"][0]["message"], "gold_300");
    EXPECT_EQ(p["results"][0]["paid"], true);
    EXPECT_EQ(p["results"][1]["message"], "gold_1500");
    EXPECT_EQ(p["results"][1]["paid"], false);
    EXPECT_EQ(p["results"][2]["message"], "stray");
    EXPECT_EQ(p["results"][2]["delivered"], true);  // taken by the bridge, which grants nothing
    EXPECT_EQ(s.game()->star, 300);
}

TEST(HostScriptTest, ResultsWithoutTheBridgeAreLoggedAndDropped) {
    StoreScene s(/*startBridge=*/false);
    LogCapture log;
    s.host().PostResult("gold_300");
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 0);
    EXPECT_FALSE(s.host().results().at(0).delivered);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no active object \"SDKManager\""));
}

/// An asset folder whose scene holds the store bridge: the shipped one when its scene has the
/// bridge, otherwise links to the shipped assets beside a copy of the scene with the bridge
/// added as a root object.
static std::string AssetsWithBridge(const fs::path& dir) {
    const fs::path shipped = BALLSTREAM_ASSET_DIR;
    nlohmann::json scene = nlohmann::json::parse(ReadFile(shipped / "Scenes/Main.json"));
    for (const auto& child : scene["children"])
        if (child.value("name", "") == "SDKManager") return shipped.string();
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "Scenes");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "Scenes")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    scene["children"].push_back(
        {{"name", "SDKManager"}, {"components", {{{"type", "SDKManager"}}}}});
    std::ofstream(assets / "Scenes/Main.json") << scene.dump(1);
    return assets.string();
}

TEST(HostEndToEndTest, ScriptedResultsReachTheBridgeInTheRealBinaryAndUnaskedOnesGrantNothing) {
    fs::path dir = fs::temp_directory_path() / ("bs_store_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Answers the game never asked for: none of them grants anything.
    std::ofstream(dir / "script.jsonl") << "{\"at\": 0.5, \"host\": \"gold_300\"}\n"
                                           "{\"at\": 0.6, \"host\": \"gold_300\"}\n"
                                           "{\"at\": 0.7, \"host\": \"nothing\"}\n";
    std::string cmd = "BALLSTREAM_ASSETS='" + AssetsWithBridge(dir) +
                      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + BALLSTREAM_EXE +
                      "' --headless --seconds 1 --data-dir '" + (dir / "data").string() +
                      "' --script '" + (dir / "script.jsonl").string() + "' --dump-state '" +
                      (dir / "s.json").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir / "out.txt");
    nlohmann::json s = nlohmann::json::parse(ReadFile(dir / "s.json"));
    EXPECT_FALSE(s["prefs"].contains("playerStar")) << s["prefs"].dump();
    ASSERT_EQ(s["purchases"]["results"].size(), 3u);
    for (const auto& r : s["purchases"]["results"]) EXPECT_EQ(r["delivered"], true);
    // The bridge started with the scene: it logged in before any purchase.
    EXPECT_EQ(s["purchases"]["calls"], nlohmann::json({"login", "Check"}));
    fs::remove_all(dir);
}
