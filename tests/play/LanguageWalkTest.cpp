// Every screen of the shipped game in each language, reached by taps on named widgets as a
// player reaches them: the texts the state dump lists for the open window, its popups and
// the host's purchase overlay hold no text of the other language and no missing key, and
// every text fits its widget (a shrinking text stays readable). Then a switch of language
// from the start menu's settings list: at once on the open screen, on the others when they
// show, kept for the next start.
//
// With BALLSTREAM_WALK_SHOTS=DIR each look is also saved there as a PNG, for a person to look
// at every screen in both languages side by side.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Notices.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/ui/QUIPanel.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "tests/data/ScriptCheck.h"
#include "tests/play/ShippedGameKit.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/services/TimeServerKit.h"

namespace {

using play_test::GameOptions;
using play_test::ShippedGame;

class Walk {
public:
    Walk(ShippedGame& game, std::string language, int height)
        : g_(game), language_(std::move(language)), height_(height) {}

    /// Checks what the player sees now; `where` names the moment in the messages.
    void Look(const std::string& where) {
        g_.Frames(1);
        const nlohmann::json dump = engine::StateDump::Collect();
        EXPECT_EQ(dump["language"]["current"], language_) << where;
        for (const auto& screen : dump["screenTexts"]) {
            const std::string panel = screen["panel"];
            seen_.insert(panel);
            for (const auto& t : screen["texts"]) {
                const std::string text = t["text"], name = t["name"];
                const std::string at = where + ": " + panel + "/" + name + " \"" + text + "\"";
                EXPECT_TRUE(script_check::IsInLanguage(text, language_))
                    << at << " is not in " << language_;
                if (t.contains("key")) {
                    EXPECT_NE(text, t["key"]) << at << " shows its key";
                }
                ++texts_;
            }
        }
        EXPECT_EQ(dump["language"]["missing"], nlohmann::json::array()) << where;
        QUISingleton* ui = QUISingleton::Instance();
        if (ui->_nowPopup) CheckFit(ui->_nowPopup->gameObject(), where);
        for (const auto& p : ui->_stackAllPopup)
            if (p) CheckFit(p->gameObject(), where);
        for (const char* card :
             {engine::DesktopHost::kOverlayName, engine::NoticeModule::kCardName})
            if (engine::GameObject* o = g_.scene().Find(card)) CheckFit(o, where);
        if (const char* dir = std::getenv("BALLSTREAM_WALK_SHOTS")) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%d_%02d_", language_.c_str(), height_, ++looks_);
            std::string file = std::string(dir) + "/" + name + where + ".png";
            for (char& c : file)
                if (c == ' ' || c == ',') c = '_';
            auto* render = g_.rt().GetModule<engine::RenderModule>();
            EXPECT_TRUE(render && render->SaveScreenshot(file)) << file;
        }
    }

    const std::set<std::string>& seen() const { return seen_; }
    int texts() const { return texts_; }

private:
    /// Every active text under `go` fits its rect: its letters' width and height, or, for a
    /// text that shrinks to fit, at no less than 60 % of its size.
    void CheckFit(engine::GameObject* go, const std::string& where) {
        if (!go->activeInHierarchy()) return;
        auto* t = go->GetComponent<engine::Text>();
        if (t && t->enabled() && !t->text().empty() && !t->fitEllipse && go->transform().isRect()) {
            const engine::Vector2 r = go->transform().RectSize();
            SDL_Surface* s = t->EnsureRasterized();
            if (s && r.x > 0 && r.y > 0) {
                const std::string at = where + ": " + go->name + " \"" + t->text() + "\"";
                const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
                if (t->autoShrink) {
                    const float k = std::min({1.0f, r.x / w, r.y / h});
                    EXPECT_GE(k, 0.6f)
                        << at << " shrinks to " << k << " in " << r.x << " x " << r.y;
                } else {
                    EXPECT_LE(w, r.x + 2) << at << " is wider than its " << r.x;
                    EXPECT_LE(t->inkBox().h, r.y + 2) << at << " is taller than its " << r.y;
                }
            }
        }
        for (engine::Transform* c : go->transform().children()) CheckFit(c->gameObject(), where);
    }

    ShippedGame& g_;
    std::string language_;
    int height_;
    int looks_ = 0;
    std::set<std::string> seen_;
    int texts_ = 0;
};

struct WalkCase {
    const char* language;
    int height;
};

class LanguageWalkTest : public ::testing::TestWithParam<WalkCase> {
protected:
    /// The game in the case's language and height, left at the start menu.
    static GameOptions Options() {
        GameOptions o;
        o.autostart = false;
        o.language = GetParam().language;
        o.height = GetParam().height;
        return o;
    }
};

}  // namespace

TEST_P(LanguageWalkTest, EveryScreenSpeaksOneLanguageAndEveryTextFits) {
    services_test::TimeServer time("2024-03-01 10:00:00");
    GameOptions o = Options();
    o.timeUrl = time.host();
    ShippedGame g(o);
    ASSERT_TRUE(g.started());
    engine::HostModule::Of(g.rt()).desktop()->SetMode(engine::HostMode::Ask);
    QUISingleton* ui = QUISingleton::Instance();
    auto top = [ui] { return ui->PopupNames().empty() ? std::string() : ui->PopupNames().back(); };
    auto until = [&](auto done, int frames = 600) {
        return g.FramesUntil(
            [&] {
                services_test::SettleRequests(g.rt());
                return done();
            },
            frames);
    };
    Walk w(g, GetParam().language, GetParam().height);

    // The day is known: the first sign-in offers itself, then shows what it gave.
    ASSERT_TRUE(until([&] { return top() == "SignInUICtr"; }));
    w.Look("the first sign-in");
    ASSERT_TRUE(g.Tap("btnSignIn"));
    ASSERT_EQ(top(), "UsingUICtr");
    w.Look("the reward display");
    ASSERT_TRUE(g.Tap("btnClose"));
    w.Look("the start menu");
    ASSERT_TRUE(g.Tap("btnSet"));
    g.Frames(30);
    w.Look("the settings list");
    ASSERT_TRUE(g.Tap("btnSet"));
    g.Frames(30);
    ASSERT_TRUE(g.Tap("btnSignIn"));
    ASSERT_TRUE(until([&] { return GameMain::Instance()->IsFirstSignInThisDay() == false; }));
    w.Look("the sign-in, taken today");
    ASSERT_TRUE(g.Tap("btnClose"));

    ASSERT_TRUE(g.Tap("btnSkin"));
    w.Look("the block skins");
    ASSERT_TRUE(g.Tap("btnBall"));
    w.Look("the balls");
    ASSERT_TRUE(g.Tap("btnBuyStar"));
    w.Look("the shop over the skins");
    ASSERT_TRUE(g.Tap("btnClose"));
    ASSERT_TRUE(g.Tap("imgBg"));

    ASSERT_TRUE(g.Tap("btnUpgrade"));
    w.Look("the upgrades");
    ASSERT_TRUE(g.Tap("btnWatchAd"));
    w.Look("the host asks for the double power");
    // What the host is sent stays the store's own, whatever the player reads.
    const nlohmann::json asked = engine::StateDump::Collect()["purchases"]["requests"].back();
    EXPECT_EQ(asked["name"], "双倍属性");
    EXPECT_EQ(asked["description"], "购买获得一次双倍属性的buff,持续一局");
    EXPECT_NEAR(asked["price"].get<double>(), 1.99, 1e-6);
    ASSERT_TRUE(g.Tap(engine::DesktopHost::kConfirmButton));
    g.Frames(40);
    w.Look("the upgrades, double power bought");
    ASSERT_TRUE(g.Tap("txtBackHint"));  // on the background, below the cards
    ASSERT_TRUE(g.Tap("btnShop"));
    w.Look("the shop");
    ASSERT_TRUE(g.Tap("btnClose"));

    ASSERT_TRUE(g.Tap("btnStart"));
    g.Frames(90);
    w.Look("a run");
    ASSERT_TRUE(g.Tap("btnStop"));
    w.Look("the pause");
    ASSERT_TRUE(g.Tap("btnNext"));
    engine::Input::InjectKey(engine::KeyCode::Escape);
    g.Frames(1);
    ASSERT_EQ(top(), "QuitUICtr");
    w.Look("the quit question");
    ASSERT_TRUE(g.Tap("btnCancle"));

    // Left alone, the run fails: the revive is bought, the run goes on behind the tap to
    // continue, whose boost slides its banner.
    ASSERT_TRUE(until([&] { return top() == "RestarUICtr"; }, 60 * 300));
    w.Look("the revive offer");
    ASSERT_TRUE(g.Tap("btnWatchAd"));
    g.Frames(70);
    w.Look("the revive waiting for the host");
    ASSERT_TRUE(g.Tap(engine::DesktopHost::kConfirmButton));
    g.Frames(30);
    w.Look("tap to continue");
    ASSERT_TRUE(g.Tap("btnStopBG"));
    g.Frames(20);
    w.Look("a boost's banner");
    ASSERT_TRUE(until([&] { return top() == "RestarUICtr"; }, 60 * 300));
    ASSERT_TRUE(g.Tap("txtSkip"));  // on the background, below the card
    w.Look("the settlement");
    g.Frames(60 * 5);
    w.Look("the settlement, counted");

    const std::set<std::string> all = {
        "StartUICtr", "SignInUICtr",  "UsingUICtr",      "SkinUICtr",
        "ShopUICtr",  "UpgradeUICtr", "InGameUICtr",     "PauseUICtr",
        "QuitUICtr",  "RestarUICtr",  "SettlementUICtr", engine::DesktopHost::kOverlayName};
    EXPECT_EQ(w.seen(), all);
    EXPECT_GT(w.texts(), 150);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkTest,
                         ::testing::Values(WalkCase{"en", 960}, WalkCase{"zh", 960},
                                           WalkCase{"en", 1170}, WalkCase{"zh", 1170}),
                         [](const ::testing::TestParamInfo<WalkCase>& walk) {
                             return std::string(walk.param.language) + "_" +
                                    std::to_string(walk.param.height);
                         });

TEST_P(LanguageWalkTest, TheStorageNoticeSpeaksThePlayersLanguage) {
    // A link where the save file belongs: the game plays on in memory and says so.
    prefs_test::TempDir data, outside;
    std::ofstream(outside.file("prefs.sqlite")) << "precious";
    std::filesystem::create_symlink(outside.file("prefs.sqlite"), data.file("prefs.sqlite"));
    GameOptions o = Options();
    o.dataDir = data.path();
    ShippedGame g(o);
    ASSERT_TRUE(g.started());
    g.Frames(30);
    Walk w(g, GetParam().language, GetParam().height);
    w.Look("the storage notice");
    EXPECT_TRUE(w.seen().count(engine::NoticeModule::kCardName));
    // The record of what was raised keeps its words, as the log does.
    const nlohmann::json notices = engine::StateDump::Collect()["notices"];
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["latin"], "Progress cannot be saved");
}

namespace {

/// What a player reads on `panel` under `key` (or on the widget named `key`), "" if nothing.
std::string Shown(const char* panel, const char* key) {
    const nlohmann::json dump = engine::StateDump::Collect();
    for (const auto& screen : dump["screenTexts"])
        if (screen["panel"] == panel)
            for (const auto& t : screen["texts"])
                if (t.value("key", "") == key || t["name"] == key) return t["text"];
    return "";
}

/// Starts the game on `dataDir` with the system's language set to Chinese, no --lang.
std::unique_ptr<ShippedGame> StartInChineseSystem(const std::string& dataDir) {
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    GameOptions o;
    o.autostart = false;
    o.language = "";
    o.dataDir = dataDir;
    auto g = std::make_unique<ShippedGame>(o);
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    g->Frames(40);
    return g;
}

}  // namespace

TEST(LanguageSwitchTest, TheSettingsListSwitchesEveryScreenAtOnceAndTheChoiceLasts) {
    prefs_test::TempDir data;
    {
        std::unique_ptr<ShippedGame> g = StartInChineseSystem(data.path());
        EXPECT_EQ(Shown("StartUICtr", "menu.start"), "开始游戏");
        ASSERT_TRUE(g->Tap("btnSet"));
        g->Frames(30);
        EXPECT_EQ(Shown("StartUICtr", "txtLanguage"), "中");
        ASSERT_TRUE(g->Tap("btnLanguage"));
        // The open menu changes at once, the switch with it.
        EXPECT_EQ(Shown("StartUICtr", "menu.start"), "Play");
        EXPECT_EQ(Shown("StartUICtr", "menu.best"), "Best");
        EXPECT_EQ(Shown("StartUICtr", "txtLanguage"), "EN");
        // A screen made in Chinese before shows English when it opens again.
        ASSERT_TRUE(g->Tap("btnShop"));
        EXPECT_EQ(Shown("ShopUICtr", "shop.title"), "Shop");
        ASSERT_TRUE(g->Tap("btnClose"));
        EXPECT_EQ(engine::StateDump::Collect()["prefs"]["_keyLanguageType"], 0);
    }
    // The choice outlasts the process and wins over the system's language.
    std::unique_ptr<ShippedGame> g = StartInChineseSystem(data.path());
    EXPECT_EQ(Shown("StartUICtr", "menu.start"), "Play");
}
