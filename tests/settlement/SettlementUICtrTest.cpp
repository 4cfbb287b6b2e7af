// The settlement and upgrade screens, opened through the real panel manager in the game scene
// over a store in a temporary directory, tapped through the real input path: the payout and
// its count-up, the best score and its badge, the upgrades and their grey look, the one-run
// double attributes through the store bridge and the desktop host, the star shop, and saving
// when the screen is left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIHitTest.h"
#include "game/Economy.h"
#include "game/SaveKeys.h"
#include "services/SDKManager.h"
#include "tests/game/ControllerTestKit.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/ui/UsedUpLook.h"
#include "ui/SettlementUICtr.h"
#include "ui/ShopUICtr.h"
#include "ui/StartUICtr.h"
#include "ui/UpgradeUICtr.h"

using namespace engine;

namespace {

/// The game scene at the start menu, with the store bridge started against a desktop host
/// that confirms every purchase.
class ScreenWorld : public controller_test::ControllerWorld {
public:
    ScreenWorld() {
        Screen::SetSize(540, 960);
        HostModule::Of(rt).desktop()->SetMode(HostMode::Confirm);
        Build();
        SDKManager::Instance();
        // The bridge takes the host activity; the start-up's sign-in check (half a second
        // later) has run, and any popup it opened is closed so that taps reach the screens.
        rt.Advance(40);
        while (!ui()->PopupNames().empty()) ui()->ClosePopupPanel(false);
    }
    QUISingleton* ui() { return QUISingleton::Instance(); }
    template <class T>
    T* Open() {
        return QUISingleton::Instance()->ShowWindowPanel<T>();
    }
    void TapAt(Vector2 px) {
        Input::InjectPointerDown(px);
        rt.Advance(1);
        Input::InjectPointerUp(px);
        rt.Advance(1);
    }
    void Tap(const std::string& widget) {
        Vector2 px;
        ASSERT_TRUE(UIHitTest::FindWidgetCentre(widget, px)) << widget;
        TapAt(px);
    }
    /// Sets the balance, the run's stars and score as a failed run leaves them.
    void RunEnded(int balance, int runStars, int score = 0) {
        game->star = balance;
        game->currentStar = runStars;
        game->currentScore = score;
    }
};

bool Shown(const Ref<Text>& t) {
    return t && t->gameObject()->activeInHierarchy();
}
bool Grey(const Ref<Button>& b) {
    return b->gameObject()->GetComponent<Image>()->material == kGrayMaterial;
}

}  // namespace

TEST(SettlementScreenTest, InitFindsEveryWidgetOfBothTemplates) {
    ScreenWorld w;
    auto* s = w.Open<SettlementUICtr>();
    ASSERT_TRUE(s);
    for (const auto* t : {&s->txt_StarCount, &s->txt_CurrentStar, &s->txt_Score, &s->txt_CountCost,
                          &s->txt_FireCost, &s->txt_SpeedCost, &s->txt_Count, &s->txt_FireLv,
                          &s->txt_SpeedLv, &s->txt_record})
        EXPECT_TRUE(*t);
    for (const auto* b : {&s->btn_UpCount, &s->btn_UpFire, &s->btn_UpSpeed, &s->btn_WatchAd,
                          &s->btn_BuyStar1, &s->btn_Bg})
        EXPECT_TRUE(*b);
    auto* u = w.Open<UpgradeUICtr>();
    ASSERT_TRUE(u);
    for (const auto* t : {&u->txt_StarCount, &u->txt_CountCost, &u->txt_FireCost, &u->txt_SpeedCost,
                          &u->txt_Count, &u->txt_FireLv, &u->txt_SpeedLv})
        EXPECT_TRUE(*t);
    for (const auto* b : {&u->btn_UpCount, &u->btn_UpFire, &u->btn_UpSpeed, &u->btn_BuyStar1,
                          &u->btn_AddStar, &u->btn_WatchAd, &u->btn_Bg})
        EXPECT_TRUE(*b);
}

TEST(SettlementScreenTest, PaysTheRunsStarsAtOnceAndCountsTheShownTotalUp) {
    struct Case {
        const char* doubleCoin;  ///< stored under "DoubleCoin"; nullptr leaves it absent
        int paid;
    };
    const Case cases[] = {
        {nullptr, 12}, {"true", 24}, {"True", 12},  // only the exact text counts as bought
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleCoin ? c.doubleCoin : "(absent)");
        ScreenWorld w;
        if (c.doubleCoin) PlayerPrefs::SetString(SaveKeys::DoubleCoin, c.doubleCoin);
        w.RunEnded(100, 12);
        auto* s = w.Open<SettlementUICtr>();
        // Paid and stored at once; the display starts from the old total.
        EXPECT_EQ(w.game->star, 100 + c.paid);
        EXPECT_EQ(w.game->currentStar, 0);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 100 + c.paid);
        EXPECT_EQ(s->txt_StarCount->text(), "100");
        EXPECT_EQ(s->txt_CurrentStar->text(), "+" + std::to_string(c.paid));

        // Every change of the label, while it is shown, with the total beside it.
        std::vector<std::pair<std::string, std::string>> seen;
        int frames = 0;
        for (; Shown(s->txt_CurrentStar) && frames < 600; ++frames) {
            std::pair<std::string, std::string> now{s->txt_CurrentStar->text(),
                                                    s->txt_StarCount->text()};
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            w.rt.Advance(1);
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(c.paid));
        for (int i = 0; i < c.paid; ++i) {
            // Appended, not "+" + ...: GCC 12 at -O3 takes that insert for an overlapping copy.
            EXPECT_EQ(seen[static_cast<size_t>(i)].first,
                      std::string("+").append(std::to_string(c.paid - i)));
            EXPECT_EQ(seen[static_cast<size_t>(i)].second, std::to_string(100 + i));
        }
        EXPECT_EQ(s->txt_StarCount->text(), std::to_string(100 + c.paid));
        // 2 s before the first star, then one star every 0.1 s.
        EXPECT_NEAR(frames / 60.0, 2.0 + c.paid * 0.1, 0.1);
    }
}

TEST(SettlementScreenTest, ARunWithoutStarsShowsPlusZeroForTwoSeconds) {
    ScreenWorld w;
    w.RunEnded(30, 0);
    auto* s = w.Open<SettlementUICtr>();
    EXPECT_EQ(s->txt_CurrentStar->text(), "+0");
    w.rt.Advance(114);  // 1.9 s
    EXPECT_TRUE(Shown(s->txt_CurrentStar));
    w.rt.Advance(12);
    EXPECT_FALSE(Shown(s->txt_CurrentStar));
    EXPECT_EQ(s->txt_StarCount->text(), "30");
}

TEST(SettlementScreenTest, OnlyABeatenBestScoreShowsTheBadgeAndIsStored) {
    struct Case {
        int score;
        bool badge;
        int best;
    };
    const Case cases[] = {{500, false, 500}, {499, false, 500}, {501, true, 501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ScreenWorld w;
        w.game->RecordScore = 500;
        PlayerPrefs::SetInt(SaveKeys::Score, 500);
        w.RunEnded(0, 0, c.score);
        auto* s = w.Open<SettlementUICtr>();
        EXPECT_EQ(Shown(s->txt_record), c.badge);
        EXPECT_EQ(w.game->RecordScore, c.best);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Score), c.best);
        EXPECT_EQ(s->txt_Score->text(), std::to_string(c.best));
    }
}

TEST(SettlementScreenTest, UpgradeCostsGreyTheButtonsAndOnlyAPaidClickBuys) {
    ScreenWorld w;
    w.RunEnded(9, 0);
    auto* s = w.Open<SettlementUICtr>();
    EXPECT_EQ(s->txt_CountCost->text(), "10");
    EXPECT_EQ(s->txt_FireCost->text(), "10");
    EXPECT_EQ(s->txt_SpeedCost->text(), "10");
    EXPECT_EQ(s->txt_Count->text(), "4");
    EXPECT_TRUE(Grey(s->btn_UpCount) && Grey(s->btn_UpFire) && Grey(s->btn_UpSpeed));

    // 9 stars: the grey button still takes the click, which buys nothing.
    w.Tap("btnUpCount");
    EXPECT_EQ(w.game->star, 9);
    EXPECT_EQ(w.game->ballCountLevel, 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::BallCountLevel));

    // 10 stars (re-entering pays nothing more): the level is bought and stored at once.
    w.game->star = 10;
    s->Enter();
    EXPECT_FALSE(Grey(s->btn_UpCount));
    w.Tap("btnUpCount");
    EXPECT_EQ(w.game->star, 0);
    EXPECT_EQ(w.game->ballCountLevel, 2);
    EXPECT_EQ(w.game->ballCount, 5);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 2);
    EXPECT_EQ(s->txt_Count->text(), "5");
    EXPECT_EQ(s->txt_CountCost->text(), "20");
    EXPECT_EQ(s->txt_StarCount->text(), "0");
    EXPECT_TRUE(Grey(s->btn_UpCount) && Grey(s->btn_UpFire) && Grey(s->btn_UpSpeed));
}

TEST(SettlementScreenTest, APurchaseDuringTheCountUpShowsTheRealTotalAndEndsTheCount) {
    ScreenWorld w;
    w.RunEnded(0, 30);
    auto* s = w.Open<SettlementUICtr>();
    w.rt.Advance(150);  // 2.5 s: counting
    ASSERT_TRUE(Shown(s->txt_CurrentStar));
    w.Tap("btnUpFire");
    EXPECT_EQ(w.game->firepowerLevel, 2);
    EXPECT_EQ(w.game->firepower, 2);
    EXPECT_EQ(s->txt_FireLv->text(), "2");
    EXPECT_EQ(s->txt_StarCount->text(), "20");
    // At once: no "+" of stars that the shown total already holds.
    EXPECT_FALSE(Shown(s->txt_CurrentStar));
    w.rt.Advance(30);
    // The count never steps past the real total.
    EXPECT_FALSE(Shown(s->txt_CurrentStar));
    EXPECT_EQ(s->txt_StarCount->text(), "20");
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::FirepowerLevel), 2);
}

TEST(UpgradeScreenTest, EnteringPaysNothingAndTheSpeedUpgradeFromLevelOneSetsTwelvePointSix) {
    ScreenWorld w;
    w.RunEnded(10, 7);
    auto* u = w.Open<UpgradeUICtr>();
    EXPECT_EQ(w.game->star, 10);
    EXPECT_EQ(w.game->currentStar, 7);
    EXPECT_EQ(u->txt_StarCount->text(), "10");
    EXPECT_FALSE(Grey(u->btn_UpSpeed));
    w.Tap("btnUpSpeed");
    EXPECT_EQ(w.game->star, 0);
    EXPECT_EQ(w.game->ballSpeedLevel, 2);
    EXPECT_FLOAT_EQ(w.game->ballSpeed, 12.6f);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallSpeedLevel), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 0);
    EXPECT_EQ(u->txt_SpeedLv->text(), "2");
    EXPECT_EQ(u->txt_SpeedCost->text(), "40");
    EXPECT_EQ(u->txt_StarCount->text(), "0");
    EXPECT_TRUE(Grey(u->btn_UpSpeed));
}

TEST(UpgradeScreenTest, TheStarTotalIsAbbreviated) {
    ScreenWorld w;
    w.RunEnded(12345, 0);
    auto* u = w.Open<UpgradeUICtr>();
    EXPECT_EQ(u->txt_StarCount->text(), "12.3k");
    EXPECT_FALSE(Grey(u->btn_UpCount));
}

namespace {

/// Buying the double attributes on screen T: the click report, the store request, the grant
/// and the button's state until the next entry after the flag clears.
template <class T>
void CheckDoubleAttributes() {
    ScreenWorld w;
    auto* panel = w.Open<T>();
    ASSERT_TRUE(uitest::LooksLive(panel->btn_WatchAd.get()));
    LogCapture log;
    w.Tap("btnWatchAd");
    w.rt.Advance(2);
    EXPECT_EQ(log.Count(LogLevel::Info, "点击了按钮 ======> 双倍属性"), 1);
    ASSERT_EQ(HostModule::Of(w.rt).requests().size(), 1u);
    EXPECT_EQ(HostModule::Of(w.rt).requests()[0].key, "attribute_double");
    EXPECT_TRUE(w.game->isDoubleBuff);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::DoubleAttribute), 1);
    EXPECT_TRUE(uitest::LooksUsedUp(panel->btn_WatchAd.get())) << "bought: grey, and says so";
    // Not interactable: a second tap asks for nothing.
    w.Tap("btnWatchAd");
    EXPECT_EQ(HostModule::Of(w.rt).requests().size(), 1u);
    panel->Enter();
    EXPECT_TRUE(uitest::LooksUsedUp(panel->btn_WatchAd.get()));
    w.game->isDoubleBuff = false;  // what the next run's start does
    panel->Enter();
    EXPECT_TRUE(uitest::LooksLive(panel->btn_WatchAd.get()));
}

/// Leaving screen T through its background: back at the start menu with the progress saved.
template <class T>
void CheckLeavingSaves(bool reportsPage) {
    ScreenWorld w;
    w.Open<T>();
    // A balance lowered without being written, as a skin purchase leaves it.
    w.game->star = 77;
    w.game->ballCountLevel = 3;
    // The cards take the tap: the centre of the background is covered.
    w.Tap("imgBg");
    EXPECT_EQ(w.ui()->WindowName(), T::StaticTypeName());
    LogCapture log;
    w.TapAt({8.0f, 8.0f});  // the bare background in the corner
    EXPECT_EQ(w.ui()->WindowName(), StartUICtr::StaticTypeName());
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 77);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallCountLevel), 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "点击界面 ======> 结算界面"), reportsPage ? 1 : 0);
}

}  // namespace

TEST(SettlementScreenTest, DoubleAttributesButtonIsOffWhileTheyAreBought) {
    CheckDoubleAttributes<SettlementUICtr>();
}
TEST(UpgradeScreenTest, DoubleAttributesButtonIsOffWhileTheyAreBought) {
    CheckDoubleAttributes<UpgradeUICtr>();
}
TEST(SettlementScreenTest, LeavingThroughTheBackgroundSavesAndReportsThePage) {
    CheckLeavingSaves<SettlementUICtr>(true);
}
TEST(UpgradeScreenTest, LeavingThroughTheBackgroundSaves) {
    CheckLeavingSaves<UpgradeUICtr>(false);
}

TEST(SettlementScreenTest, TheStarShopOpensOverItAndClosingItPaysNothingMore) {
    ScreenWorld w;
    w.game->RecordScore = 100;
    w.RunEnded(50, 5, 300);
    auto* s = w.Open<SettlementUICtr>();
    ASSERT_TRUE(Shown(s->txt_record));
    w.Tap("btnBuyStar1");
    ASSERT_EQ(w.ui()->PopupNames().size(), 1u);
    EXPECT_EQ(w.ui()->PopupNames()[0], ShopUICtr::StaticTypeName());
    w.ui()->ClosePopupPanel();
    EXPECT_EQ(w.game->star, 55);
    EXPECT_EQ(s->txt_StarCount->text(), "55");
    EXPECT_EQ(s->txt_CurrentStar->text(), "+0");
    EXPECT_FALSE(Shown(s->txt_record));
    EXPECT_EQ(s->txt_Score->text(), "300");
    w.rt.Advance(130);
    EXPECT_FALSE(Shown(s->txt_CurrentStar));
    EXPECT_EQ(s->txt_StarCount->text(), "55");
}

TEST(UpgradeScreenTest, BothStarButtonsOpenTheShop) {
    for (const char* button : {"btnAddStar", "btnBuyStar1"}) {
        SCOPED_TRACE(button);
        ScreenWorld w;
        w.Open<UpgradeUICtr>();
        w.Tap(button);
        ASSERT_EQ(w.ui()->PopupNames().size(), 1u);
        EXPECT_EQ(w.ui()->PopupNames()[0], ShopUICtr::StaticTypeName());
    }
}

TEST(SettlementScreenTest, APayoutAtTheTopOfTheBalanceSaturatesAndShowsWhatWasPaid) {
    ScreenWorld w;
    PlayerPrefs::SetString(SaveKeys::DoubleCoin, "true");
    w.RunEnded(2147483640, 1073741824);  // doubled, the payout alone passes the top
    auto* s = w.Open<SettlementUICtr>();
    EXPECT_EQ(w.game->star, 2147483647);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 2147483647);
    EXPECT_EQ(s->txt_CurrentStar->text(), "+7");
    EXPECT_EQ(s->txt_StarCount->text(), GameMain::CountShowChange(2147483640));
}

TEST(SettlementScreenTest, ThePayoutAndANewBestScoreAreStoredTogether) {
    // A store that refuses the best score (a trigger stands in for a failing disk): the stars
    // of the run are not stored without it; they stay in the balance for the next save.
    ScreenWorld w;
    ASSERT_EQ(prefs_test::ExecSql(w.dir_.storeFile(),
                                  "CREATE TRIGGER no_score BEFORE INSERT ON prefs WHEN "
                                  "NEW.key = 'score' BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              SQLITE_OK);
    w.RunEnded(100, 12, 5000);
    w.Open<SettlementUICtr>();
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::Score));
    EXPECT_EQ(w.game->star, 112);
}

TEST(UpgradeScreenTest, TheLastLevelIsNotSoldAndAStoreThatRefusesSellsNothing) {
    ScreenWorld w;
    w.game->star = 2147483647;
    w.game->ballCountLevel = Economy::kMaxLevel;
    w.game->ballCount = Economy::kMaxLevel + 3;
    auto* u = w.Open<UpgradeUICtr>();
    w.Tap("btnUpCount");
    EXPECT_EQ(w.game->ballCountLevel, Economy::kMaxLevel);
    EXPECT_EQ(w.game->star, 2147483647);
    EXPECT_EQ(u->txt_CountCost->text(), "1000000");

    // The level and its price are one write: a refused write leaves both as they were.
    ASSERT_EQ(prefs_test::ExecSql(w.dir_.storeFile(),
                                  "CREATE TRIGGER no_levels BEFORE INSERT ON prefs WHEN "
                                  "NEW.key = 'firepowerLevel' BEGIN SELECT RAISE(ABORT, 'full'); "
                                  "END;"),
              SQLITE_OK);
    w.Tap("btnUpFire");
    EXPECT_EQ(w.game->firepowerLevel, 1);
    EXPECT_EQ(w.game->star, 2147483647);
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::FirepowerLevel));
}
