// The pause, quit and revive popups in the whole game scene: real templates through the real
// panel manager, taps and the back key through the real input path, the store bridge against
// the desktop host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIHitTest.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/SaveKeys.h"
#include "services/SDKManager.h"
#include "shooting/BatteryCtr.h"
#include "tests/game/ControllerTestKit.h"
#include "ui/PauseUICtr.h"
#include "ui/QuitUICtr.h"
#include "ui/RestarUICtr.h"
#include "ui/StartUICtr.h"

using namespace engine;
using controller_test::ControllerWorld;

namespace {

using Names = std::vector<std::string>;

class PopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.rt.scene().CreateObject("BallTf")->tag = "BallTf";
        // Past start-up's half-second check, so that a sign-in popup it opens is closed by
        // the run's window instead of opening over the run.
        w.Build(45);
        g = w.game;
        ui = QUISingleton::Instance();
    }
    void TearDown() override { Time::SetTimeScale(1.0f); }

    /// A run under way: lines made, playing, balls flying.
    void StartPlaying() {
        w.StartRun();
        w.rt.Advance(40);
        ASSERT_EQ(g->gameState, GameState::playing);
        ASSERT_FALSE(w.Lines().empty());
    }
    /// A press and release on `px`, one frame each.
    void TapAt(Vector2 px) {
        Input::InjectPointerDown(px);
        w.rt.Advance(1);
        Input::InjectPointerUp(px);
        w.rt.Advance(1);
    }
    void Tap(const std::string& widget) {
        Vector2 px;
        ASSERT_TRUE(UIHitTest::FindWidgetCentre(widget, px)) << widget;
        TapAt(px);
    }
    /// One back-key press, `gapSeconds` of real time after the last frame.
    void BackKey(double gapSeconds = 1.0) {
        w.rt.Frame(gapSeconds);
        Input::InjectKey(KeyCode::Escape);
        w.rt.Frame(1.0 / 60);
    }
    /// Fails the run and waits for the revive popup.
    RestarUICtr* FailAndWaitForRevive() {
        g->GameFailed();
        w.rt.Advance(65);
        EXPECT_EQ(ui->PopupNames(), Names{"RestarUICtr"});
        return ui->TryGetUI<RestarUICtr>();
    }
    BatteryCtr* Launcher() {
        engine::Transform* send = ui->TryGetUI<InGameUICtr>()->transform().Find("imgPeople/Send");
        return send ? send->gameObject()->GetComponent<BatteryCtr>() : nullptr;
    }
    /// The store bridge in the scene, with the host's activity taken.
    void StartBridge() {
        w.rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
        w.rt.Advance(1);
    }

    ControllerWorld w;
    GameMain* g = nullptr;
    QUISingleton* ui = nullptr;
};

}  // namespace

// --- pause --------------------------------------------------------------------------------

TEST_F(PopupsTest, PauseMenuLeavesTheRunWithNothingPaidOrStored) {
    StartPlaying();
    g->star = 10;
    g->currentStar = 25;
    g->currentScore = 900;
    Tap("btnStop");
    ASSERT_EQ(ui->PopupNames(), Names{"PauseUICtr"});
    EXPECT_EQ(Time::timeScale(), 0.0f);

    Tap("btnMenu");
    EXPECT_EQ(ui->WindowName(), "StartUICtr");
    EXPECT_TRUE(ui->PopupNames().empty());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(g->gameState, GameState::failed);
    EXPECT_FALSE(g->isCreateBall || g->isCreateGrid);
    w.rt.Advance(2);
    EXPECT_TRUE(w.Lines().empty());
    EXPECT_EQ(g->star, 10);
    EXPECT_EQ(g->RecordScore, 0);
    for (const char* key : {SaveKeys::PlayerStar, SaveKeys::Score}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(PlayerPrefs::HasKey(key));
    }
    // Nothing comes back to life behind the menu.
    w.rt.Advance(120);
    EXPECT_EQ(ui->WindowName(), "StartUICtr");
    EXPECT_TRUE(w.Lines().empty());
}

TEST_F(PopupsTest, PauseContinueTurnsTheLauncherUpAndFiresAgain) {
    // The corner close continues as the continue button does.
    for (const char* button : {"btnNext", "btnClose"}) {
        SCOPED_TRACE(button);
        StartPlaying();
        g->maxShootBallCount = 200;
        Launcher()->transform().SetLocalRotation(35.0f);
        Tap("btnStop");
        ASSERT_EQ(ui->PopupNames(), Names{"PauseUICtr"});
        const int paused = g->ShootBallCount;
        w.rt.Advance(30);
        EXPECT_EQ(g->ShootBallCount, paused);

        Tap(button);
        EXPECT_TRUE(ui->PopupNames().empty());
        EXPECT_EQ(ui->WindowName(), "InGameUICtr");
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_TRUE(g->isReady);
        EXPECT_FLOAT_EQ(Launcher()->transform().localRotation(), 0.0f);
        w.rt.Advance(30);
        EXPECT_GT(g->ShootBallCount, paused + 10);
        g->GameRestar();
        w.rt.Advance(2);
    }
}

// --- quit ---------------------------------------------------------------------------------

TEST_F(PopupsTest, QuitOpensOnTheBackKeyStoppingTheGame) {
    StartPlaying();
    BackKey();
    ASSERT_EQ(ui->PopupNames(), Names{"QuitUICtr"});
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(g->isReady);
    QuitUICtr* quit = ui->TryGetUI<QuitUICtr>();
    ASSERT_TRUE(quit->txt_Show);
    EXPECT_EQ(quit->txt_Show->text(), "再按一次退出游戏");  // "Click again to quit app"
    EXPECT_EQ(quit->txt_Show->color().a, 0.0f);
    EXPECT_EQ(quit->transparentColor, quit->txt_Show->color());
    // Nothing moves behind it.
    const float y = w.Lines().back()->position().y;
    const int fired = g->ShootBallCount;
    w.rt.Advance(60);
    EXPECT_EQ(w.Lines().back()->position().y, y);
    EXPECT_EQ(g->ShootBallCount, fired);
}

TEST_F(PopupsTest, QuitCancelGivesBackTheStateItFound) {
    enum class Below { RunningGame, PausePopup, TapToContinue };
    struct Case {
        Below below;
        const char* name;
        float timeScale;
        bool ready;
        Names popups;
    } cases[] = {
        {Below::RunningGame, "running game", 1.0f, true, {}},
        {Below::PausePopup, "pause popup", 0.0f, false, {"PauseUICtr"}},
        {Below::TapToContinue, "tap-to-continue overlay", 0.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlaying();
        InGameUICtr* display = ui->TryGetUI<InGameUICtr>();
        if (c.below == Below::PausePopup) Tap("btnStop");
        if (c.below == Below::TapToContinue) display->ShowStopBg();

        BackKey();
        ASSERT_EQ(ui->PopupNames().back(), "QuitUICtr");
        // A second press well outside the double-press window re-enters the open popup; it
        // must not take the stopped game it made for the state to give back.
        BackKey(0.8);
        ASSERT_FALSE(w.rt.quitRequested());
        ASSERT_EQ(ui->PopupNames().back(), "QuitUICtr");

        Tap("btnCancle");
        EXPECT_EQ(ui->PopupNames(), c.popups);
        EXPECT_EQ(Time::timeScale(), c.timeScale);
        EXPECT_EQ(g->isReady, c.ready);
        // A few frames later the window re-entered below has not undone it either.
        w.rt.Advance(5);
        EXPECT_EQ(Time::timeScale(), c.timeScale);
        EXPECT_EQ(g->isReady, c.ready);

        if (c.below == Below::TapToContinue) {
            EXPECT_TRUE(display->btn_StopBG->gameObject()->activeSelf());
            Tap("btnStopBG");
            EXPECT_EQ(Time::timeScale(), 1.0f);
            EXPECT_TRUE(g->isReady);
        }
        if (c.below == Below::PausePopup) {
            Tap("btnNext");
            EXPECT_EQ(Time::timeScale(), 1.0f);
            EXPECT_TRUE(g->isReady);
        }
        g->GameRestar();
        w.rt.Advance(2);
    }
}

TEST_F(PopupsTest, QuitConfirmSavesBeforeQuitting) {
    StartPlaying();
    g->star = 321;
    g->ballCountLevel = 4;
    g->firepowerLevel = 3;
    g->ballSpeedLevel = 2;
    BackKey();
    ASSERT_EQ(ui->PopupNames(), Names{"QuitUICtr"});
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    Tap("btnConfirm");
    EXPECT_TRUE(w.rt.quitRequested());
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 321);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 4);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 2);
}

// --- revive -------------------------------------------------------------------------------

TEST_F(PopupsTest, ReviveCountdownEndsInTheSettlementAfterSevenSeconds) {
    StartPlaying();
    RestarUICtr* revive = FailAndWaitForRevive();
    ASSERT_TRUE(revive);
    EXPECT_EQ(revive->txt_Time->text(), "7");
    nlohmann::json dump = StateDump::Collect()["RestarUICtr"];
    EXPECT_EQ(dump["open"], true);
    EXPECT_EQ(dump["_time"], 7);

    w.rt.Advance(60 * 4 + 30);  // 4.5 s
    EXPECT_EQ(revive->txt_Time->text(), "3");
    EXPECT_EQ(StateDump::Collect()["RestarUICtr"]["_time"], 3);
    w.rt.Advance(60 * 2);  // 6.5 s: showing 1, still offered
    EXPECT_EQ(revive->txt_Time->text(), "1");
    EXPECT_EQ(ui->PopupNames(), Names{"RestarUICtr"});
    EXPECT_FALSE(w.Lines().empty());

    w.rt.Advance(40);  // past 7 s
    EXPECT_EQ(revive->txt_Time->text(), "0");
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr");
    EXPECT_TRUE(ui->PopupNames().empty());
    EXPECT_TRUE(w.Lines().empty());
    dump = StateDump::Collect()["RestarUICtr"];
    EXPECT_EQ(dump["open"], false);
    EXPECT_FALSE(dump.contains("_time"));

    // A revive confirmed only now finds the run settled: nothing comes back.
    QEventSingleton::Instance()->RunEvent(EventName::Reborn);
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr");
    EXPECT_EQ(g->gameState, GameState::failed);
}

TEST_F(PopupsTest, TappingTheBackgroundDeclinesAtOnceButTheCardDoesNot) {
    StartPlaying();
    ASSERT_TRUE(FailAndWaitForRevive());
    // The card covers the screen's centre: a tap there is no decline.
    Tap("imgBg");
    EXPECT_EQ(ui->PopupNames(), Names{"RestarUICtr"});

    Vector2 centre;
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("imgBg", centre));
    TapAt({centre.x, centre.y * 0.15f});  // the dim near the top, outside the card
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr");
    EXPECT_TRUE(ui->PopupNames().empty());
    w.rt.Advance(1);
    EXPECT_TRUE(w.Lines().empty());
}

TEST_F(PopupsTest, ConfirmedRevivePurchaseRevivesTheRunBehindTheOverlay) {
    StartBridge();
    StartPlaying();
    const int score = g->currentScore = 640;
    RestarUICtr* revive = FailAndWaitForRevive();
    ASSERT_TRUE(revive);
    std::vector<float> heights;
    for (Transform* line : w.Lines()) heights.push_back(line->position().y);

    HostModule& host = HostModule::Of(w.rt);
    ASSERT_EQ(host.desktop()->mode(), HostMode::Confirm);
    Tap("btnWatchAd");
    ASSERT_FALSE(host.requests().empty());
    EXPECT_EQ(host.requests().back().key, "Resurrection_life");
    w.rt.Advance(1);  // the host's answer arrives

    EXPECT_EQ(ui->WindowName(), "InGameUICtr");
    EXPECT_TRUE(ui->PopupNames().empty());
    EXPECT_EQ(g->gameState, GameState::playing);
    EXPECT_EQ(g->currentScore, score);
    EXPECT_TRUE(ui->TryGetUI<InGameUICtr>()->btn_StopBG->gameObject()->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(g->isReady);
    const float lift = (g->stepX + 0.12f) * 5.0f;
    ASSERT_EQ(w.Lines().size(), heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(w.Lines()[i]->position().y, heights[i] + lift, 1e-3f);

    // Frozen until the tap; then the run goes on and the closed popup's countdown is over.
    w.rt.Advance(60);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Tap("btnStopBG");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(g->isReady);
    w.rt.Advance(60 * 8);
    EXPECT_EQ(ui->WindowName(), "InGameUICtr");
    EXPECT_EQ(g->gameState, GameState::playing);
}

TEST_F(PopupsTest, CancelledRevivePurchaseLetsTheCountdownRunOut) {
    StartBridge();
    StartPlaying();
    ASSERT_TRUE(FailAndWaitForRevive());
    HostModule::Of(w.rt).desktop()->SetMode(HostMode::Cancel);
    Tap("btnWatchAd");
    w.rt.Advance(60 * 7);
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr");
    EXPECT_TRUE(w.Lines().empty());
}

TEST_F(PopupsTest, APaymentAsTheCountdownRunsOutHoldsItAndRevives) {
    StartBridge();
    StartPlaying();
    RestarUICtr* revive = FailAndWaitForRevive();
    ASSERT_TRUE(revive);
    HostModule& host = HostModule::Of(w.rt);
    host.desktop()->SetMode(HostMode::Ask);
    w.rt.Advance(60 * 6 + 20);  // showing 1, a moment before it runs out
    EXPECT_EQ(revive->txt_Time->text(), "1");
    Tap("btnWatchAd");
    ASSERT_TRUE(host.desktop()->asking());
    // The player takes ten seconds over the host's question: the countdown holds.
    w.rt.Advance(60 * 10);
    EXPECT_EQ(ui->PopupNames(), Names{"RestarUICtr"});
    EXPECT_EQ(revive->txt_Time->text(), "1");
    EXPECT_EQ(revive->txt_Countdown->text(), std::string("正在等待支付结果"));
    EXPECT_EQ(StateDump::Collect()["RestarUICtr"]["waiting"], true);
    Tap(DesktopHost::kConfirmButton);
    w.rt.Advance(1);
    EXPECT_EQ(ui->WindowName(), "InGameUICtr");
    EXPECT_EQ(g->gameState, GameState::playing);
    EXPECT_EQ(g->reviveCredit, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::ReviveCredit), 0);
}

TEST_F(PopupsTest, AReviveAnsweredAfterItsPopupClosedIsKeptAndOfferedFreeNextTime) {
    StartBridge();
    StartPlaying();
    RestarUICtr* revive = FailAndWaitForRevive();
    ASSERT_TRUE(revive);
    EXPECT_EQ(revive->txt_Offer->text(), "立即复活");
    EXPECT_EQ(revive->txt_Price->text(), "¥1.99");
    HostModule& host = HostModule::Of(w.rt);
    host.desktop()->SetMode(HostMode::Ask);
    Tap("btnWatchAd");
    // The popup closes while the host still asks (a host that does not cover the game).
    revive->NextClick();
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr");
    LogCapture log;
    Tap(DesktopHost::kConfirmButton);
    w.rt.Advance(1);
    EXPECT_EQ(ui->WindowName(), "SettlementUICtr") << "no revive of a settled run";
    EXPECT_EQ(g->reviveCredit, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::ReviveCredit), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "留到下次免费使用"));

    // The next failure offers it free, and taking it asks the host for nothing.
    ui->OpenPanel<StartUICtr>(ePanelType::Window);
    w.rt.Advance(30);
    StartPlaying();
    revive = FailAndWaitForRevive();
    EXPECT_EQ(revive->txt_Offer->text(), std::string("免费复活"));
    EXPECT_EQ(revive->txt_Price->text(), std::string("已支付"));
    EXPECT_EQ(StateDump::Collect()["RestarUICtr"]["free"], true);
    const size_t asked = host.requests().size();
    Tap("btnWatchAd");
    EXPECT_EQ(host.requests().size(), asked);
    EXPECT_EQ(ui->WindowName(), "InGameUICtr");
    EXPECT_EQ(g->gameState, GameState::playing);
    EXPECT_EQ(g->reviveCredit, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::ReviveCredit), 0);

    // Spent: the offer after the next failure has its price again.
    Tap("btnStopBG");
    revive = FailAndWaitForRevive();
    EXPECT_EQ(revive->txt_Offer->text(), "立即复活");
}
