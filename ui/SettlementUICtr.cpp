// SettlementUICtr: the settlement screen (window).
#include "ui/SettlementUICtr.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "ui/UpgradeUICtr.h"

// Screens this one opens; the panel manager needs only their names.
class ShopUICtr;
class StartUICtr;

BS_REGISTER_COMPONENT(SettlementUICtr);

namespace {

constexpr const char* kRoutineStarReduce = "StarReduce";
constexpr const char* kSettlementPage = "结算界面";

// A widget that was not found leaves its reference empty; its number is then just not shown.
void SetNumber(const engine::Ref<engine::Text>& txt, int value) {
    if (txt) txt->SetText(std::to_string(value));
}

void SetShown(const engine::Ref<engine::Text>& txt, bool on) {
    if (txt) txt->gameObject()->SetActive(on);
}

}  // namespace

void SettlementUICtr::Init() {
    txt_StarCount = GetGo<engine::Text>("txtStar");
    txt_CurrentStar = GetGo<engine::Text>("txtCurrentStar");
    txt_Score = GetGo<engine::Text>("txtScore");
    txt_CountCost = GetGo<engine::Text>("txtCountCost");
    txt_FireCost = GetGo<engine::Text>("txtFireCost");
    txt_SpeedCost = GetGo<engine::Text>("txtSpeedCost");
    txt_Count = GetGo<engine::Text>("txtCount");
    txt_FireLv = GetGo<engine::Text>("txtFireLevel");
    txt_SpeedLv = GetGo<engine::Text>("txtSpeedLevel");
    txt_record = GetGo<engine::Text>("txtRecord");
    btn_UpCount = GetGo<engine::Button>("btnUpCount");
    btn_UpFire = GetGo<engine::Button>("btnUpFire");
    btn_UpSpeed = GetGo<engine::Button>("btnUpSpeed");
    btn_WatchAd = GetGo<engine::Button>("btnWatchAd");
    // Captured before ShowDoubleBtnState can grey the button, so the look restored later is the
    // one it was made with.
    doubleLook_ = CaptureLook(btn_WatchAd.get());
    btn_BuyStar1 = GetGo<engine::Button>("btnBuyStar1");
    btn_Bg = GetGo<engine::Button>("imgBg");

    if (btn_UpCount) AddEventOnBtn(btn_UpCount.get(), [this] { OnClickCountUp(); });
    if (btn_UpFire) AddEventOnBtn(btn_UpFire.get(), [this] { OnClickFireUp(); });
    if (btn_UpSpeed) AddEventOnBtn(btn_UpSpeed.get(), [this] { OnClickSpeedUp(); });
    // The handler names do not follow the widget names: btnWatchAd asks for the double attributes,
    // while btnBuyStar1 opens the shop.
    if (btn_WatchAd) AddEventOnBtn(btn_WatchAd.get(), [this] { OnClickBuyStar1(); });
    if (btn_BuyStar1) AddEventOnBtn(btn_BuyStar1.get(), [this] { OnClickBuyStar2(); });
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });

    QEventSingleton::Instance()->AddEvent(EventName::ShowDoubleBtnState, this,
                                          &SettlementUICtr::ShowDoubleBtnState);
}

void SettlementUICtr::End() {}

void SettlementUICtr::Enter() {
    QUIPanel::Enter();
    // Hidden before UpdateScoreCount, which shows it again only for a new best. The "+" label is
    // turned back on because the last count ended by hiding it.
    SetShown(txt_record, false);
    SetShown(txt_CurrentStar, true);
    // The run's payout and a new best score reach the store together.
    engine::PlayerPrefs::Transaction([this] {
        InitStar();
        UpdateScoreCount();
    });
    ShowDoubleBtnState();
    ChangeBtnColor();
    // Needs InitStar to have run: this and the next call print starTemp1 and starTemp2, which it
    // sets.
    UpdateStarCount();
    UpdateCurrentStar();
    UpdateBallCost();
    UpdateFireCost();
    UpdateSpeedCost();
    UpdateBall();
    UpdateFireLevel();
    UpdateSpeedLevel();
    // A re-entry (a popup over the screen closed) starts the count afresh; a count-up left
    // running beside it would step past the real total.
    StopRoutine(kRoutineStarReduce);
    StartRoutine(kRoutineStarReduce, StarReduce());
}

void SettlementUICtr::Exit() {
    GameMain::Instance()->Save();
    QUIPanel::Exit();
}

// Pays the run's stars into the balance at once and leaves the display two numbers to count with.
// With star 100, currentStar 30 and the double on, payout is 60: star becomes 160, starTemp1 stays
// at 100 and starTemp2 is 60.
void SettlementUICtr::InitStar() {
    GameMain* gm = GameMain::Instance();
    starTemp1 = gm->star;
    int payout = gm->currentStar;
    // The payout is doubled only when the stored text is exactly "true".
    if (engine::PlayerPrefs::GetString(SaveKeys::DoubleCoin) != "true") {
        engine::Log::Info("没有双倍金币");
    } else {
        engine::Log::Info("有双倍金币");
        payout = Economy::Mul(gm->currentStar, 2);
    }
    // At the top of the balance only what still fits is paid (and counted up).
    gm->star = Economy::AddStars(gm->star, payout);
    starTemp2 = gm->star - starTemp1;
    // Cleared so that entering the screen again pays nothing: payout and starTemp2 are then 0 and
    // the balance stays.
    gm->currentStar = 0;
    engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, gm->star);
}

void SettlementUICtr::UpdateStarCount() {
    if (txt_StarCount) txt_StarCount->SetText(GameMain::CountShowChange(starTemp1));
}

void SettlementUICtr::UpdateCurrentStar() {
    if (!txt_CurrentStar) return;
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + std::to_string.
    std::string text = "+";
    text += std::to_string(starTemp2);
    txt_CurrentStar->SetText(text);
}

// The number shown is the record, not the run's own score: 80 against a record of 120 shows 120,
// while 150 is stored and shown as the new record. Equalling the record does not count as a new
// one.
void SettlementUICtr::UpdateScoreCount() {
    GameMain* gm = GameMain::Instance();
    if (gm->currentScore > gm->RecordScore) {
        SetShown(txt_record, true);
        const bool shown = txt_record && txt_record->gameObject()->activeSelf();
        engine::Log::Info(shown ? "True" : "False");
        gm->RecordScore = gm->currentScore;
        engine::PlayerPrefs::SetInt(SaveKeys::Score, gm->RecordScore);
    }
    SetNumber(txt_Score, gm->RecordScore);
}

// Ties each upgrade to its button, cost text and number text. The rows are built from the current
// references on each call, so Init must have found the widgets first.
UpgradeUICtr::Rows SettlementUICtr::UpgradeRows() {
    return {{{UpgradeId::Count, btn_UpCount, txt_CountCost, txt_Count},
             {UpgradeId::Fire, btn_UpFire, txt_FireCost, txt_FireLv},
             {UpgradeId::Speed, btn_UpSpeed, txt_SpeedCost, txt_SpeedLv}}};
}

void SettlementUICtr::UpdateBallCost() {
    UpgradeUICtr::ShowCost(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Count));
}
void SettlementUICtr::UpdateFireCost() {
    UpgradeUICtr::ShowCost(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Fire));
}
void SettlementUICtr::UpdateSpeedCost() {
    UpgradeUICtr::ShowCost(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Speed));
}
void SettlementUICtr::UpdateBall() {
    UpgradeUICtr::ShowNumber(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Count));
}
void SettlementUICtr::UpdateFireLevel() {
    UpgradeUICtr::ShowNumber(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Fire));
}
void SettlementUICtr::UpdateSpeedLevel() {
    UpgradeUICtr::ShowNumber(UpgradeUICtr::RowOf(UpgradeRows(), UpgradeId::Speed));
}

// Moves one star a step from starTemp2 to starTemp1, so their sum stays the same: 100 and 3 become
// 101 and 2, and end as 103 and 0. Only the labels move, as InitStar has already paid the balance.
// With nothing to count, the "+" label goes after the first delay.
engine::Routine SettlementUICtr::StarReduce() {
    co_await engine::WaitForSeconds{kCountDelay};
    while (starTemp2 > 0) {
        co_await engine::WaitForSeconds{kCountStep};
        // A purchase meanwhile has shown the real total and left nothing to count.
        if (starTemp2 <= 0) break;
        --starTemp2;
        UpdateCurrentStar();
        ++starTemp1;
        UpdateStarCount();
    }
    SetShown(txt_CurrentStar, false);
}

// Run again after each purchase, since stars spent on one upgrade can put another out of reach.
void SettlementUICtr::ChangeBtnColor() {
    for (const UpgradeUICtr::Row& row : UpgradeRows()) UpgradeUICtr::GreyUnaffordable(row);
}

void SettlementUICtr::ShowDoubleBtnState() {
    // Bought and waiting for the next run: greyed out, as it cannot be bought again.
    ShowInteractable(btn_WatchAd.get(), !GameMain::Instance()->isDoubleBuff, doubleLook_);
}

// Ends the count-up at the real balance. Caught at 130 and 30 with 110 left after a purchase,
// starTemp1 becomes 110 and starTemp2 0. The total's text is not written here, so the caller must
// follow with UpdateStarCount.
void SettlementUICtr::SettleShownTotal() {
    starTemp1 = GameMain::Instance()->star;
    starTemp2 = 0;
    // Nothing is left to count: the "+" label goes now rather than at the count's next step,
    // so that it never shows stars the total already holds.
    StopRoutine(kRoutineStarReduce);
    UpdateCurrentStar();
    SetShown(txt_CurrentStar, false);
}

void SettlementUICtr::OnClickUp(UpgradeId track) {
    // Kept in a local so that a row referring into it stays valid through the calls below.
    const UpgradeUICtr::Rows rows = UpgradeRows();
    const UpgradeUICtr::Row& row = UpgradeUICtr::RowOf(rows, track);
    // When nothing was bought, the labels and a running count are left as they are.
    if (!UpgradeUICtr::BuyLevel(row)) return;
    SettleShownTotal();
    UpgradeUICtr::ShowNumber(row);
    UpgradeUICtr::ShowCost(row);
    UpdateStarCount();
    ChangeBtnColor();
}

void SettlementUICtr::OnClickCountUp() {
    OnClickUp(UpgradeId::Count);
}
void SettlementUICtr::OnClickFireUp() {
    OnClickUp(UpgradeId::Fire);
}
void SettlementUICtr::OnClickSpeedUp() {
    OnClickUp(UpgradeId::Speed);
}

void SettlementUICtr::OnClickBuyStar1() {
    UpgradeUICtr::RequestDoubleAttributes();
}

void SettlementUICtr::OnClickBuyStar2() {
    // As a popup the shop leaves this screen below it, to be entered again when the shop closes.
    QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup);
}

void SettlementUICtr::NextClick() {
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
    UpgradeUICtr::ReportPage(kSettlementPage);
}
