// UpgradeUICtr: the upgrade screen (window) and the buying rules it shares with the settlement
// screen.
#include "ui/UpgradeUICtr.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "services/GameDataAnalysis.h"
#include "services/SDKManager.h"

// Screens this one opens; the panel manager needs only their names.
class ShopUICtr;
class StartUICtr;

BS_REGISTER_COMPONENT(UpgradeUICtr);

namespace {

// Two separate identifiers for one button: this key goes to the Android side through
// GameToAndroid, while the text below goes only to analytics.
constexpr const char* kDoubleAttributesKey = "attribute_double";
constexpr const char* kDoubleAttributesClick = "双倍属性";

// Skips an empty reference, so a screen without this text widget still works. The integer is
// written out in full, unlike the star balance, which goes through GameMain::CountShowChange.
void SetNumber(const engine::Ref<engine::Text>& txt, int value) {
    if (txt) txt->SetText(std::to_string(value));
}

}  // namespace

// --- shared with the settlement screen ------------------------------------------------------

const UpgradeUICtr::Row& UpgradeUICtr::RowOf(const Rows& rows, UpgradeId track) {
    // The result points into `rows`, so the array must outlive it. A temporary array is fine only
    // when the row is used within the same full expression, as in UpdateBallCost.
    for (const Row& row : rows)
        if (row.track == track) return row;
    // An unlisted track yields the last row rather than an error; with UpgradeRows that is the
    // Speed row.
    return rows.back();
}

// The cost is worked out from the current GameMain state on each call and not cached, so the text
// goes stale after a purchase until this runs again.
void UpgradeUICtr::ShowCost(const Row& row) {
    SetNumber(row.cost, UpgradeTrack::Of(row.track).Cost(*GameMain::Instance()));
}

void UpgradeUICtr::ShowNumber(const Row& row) {
    // `shown` is a pointer to a GameMain member; the track picks which field is read, so one
    // function serves all rows.
    SetNumber(row.shown, GameMain::Instance()->*UpgradeTrack::Of(row.track).shown);
}

void UpgradeUICtr::GreyUnaffordable(const Row& row) {
    engine::Button* btn = row.button.get();
    if (!btn) return;
    auto* img = btn->gameObject()->GetComponent<engine::Image>();
    if (!img) return;
    const GameMain* gm = GameMain::Instance();
    // The comparison is strict: with a cost of 100, a balance of 99 greys the button and a balance
    // of 100 does not.
    img->SetMaterial(gm->star < UpgradeTrack::Of(row.track).Cost(*gm) ? engine::kGrayMaterial : "");
}

bool UpgradeUICtr::BuyLevel(const Row& row) {
    return UpgradeTrack::Of(row.track).Buy(*GameMain::Instance());
}

void UpgradeUICtr::ReportButton(const std::string& btnId) {
    GameDataAnalysis::Instance()->OnclickBtn(btnId);
}

void UpgradeUICtr::ReportPage(const std::string& pageName) {
    GameDataAnalysis::Instance()->OnClickPage(pageName);
}

// The click is reported before the request goes out, so it is counted whatever the outcome.
// Nothing is granted here: isDoubleBuff is left untouched.
void UpgradeUICtr::RequestDoubleAttributes() {
    ReportButton(kDoubleAttributesClick);
    SDKManager::Instance()->GameToAndroid(kDoubleAttributesKey);
}

// --- the screen -----------------------------------------------------------------------------

void UpgradeUICtr::Init() {
    txt_StarCount = GetGo<engine::Text>("txtStar");
    txt_CountCost = GetGo<engine::Text>("txtCountCost");
    txt_FireCost = GetGo<engine::Text>("txtFireCost");
    txt_SpeedCost = GetGo<engine::Text>("txtSpeedCost");
    txt_Count = GetGo<engine::Text>("txtCount");
    txt_FireLv = GetGo<engine::Text>("txtFireLevel");
    txt_SpeedLv = GetGo<engine::Text>("txtSpeedLevel");
    btn_UpCount = GetGo<engine::Button>("btnUpCount");
    btn_UpFire = GetGo<engine::Button>("btnUpFire");
    btn_UpSpeed = GetGo<engine::Button>("btnUpSpeed");
    btn_BuyStar1 = GetGo<engine::Button>("btnBuyStar1");
    btn_AddStar = GetGo<engine::Button>("btnAddStar");
    btn_WatchAd = GetGo<engine::Button>("btnWatchAd");
    // Must follow the lookup above and come before the first ShowDoubleBtnState, or the greyed
    // colours would be captured as the normal look.
    doubleLook_ = CaptureLook(btn_WatchAd.get());
    btn_Bg = GetGo<engine::Button>("imgBg");

    // Handlers are attached only to widgets that were found. Mind the crossed names below:
    // btn_BuyStar1 runs OnClickBuyStar2, and btn_WatchAd runs OnClickBuyStar1.
    if (btn_UpCount) AddEventOnBtn(btn_UpCount.get(), [this] { OnClickCountUp(); });
    if (btn_UpFire) AddEventOnBtn(btn_UpFire.get(), [this] { OnClickFireUp(); });
    if (btn_UpSpeed) AddEventOnBtn(btn_UpSpeed.get(), [this] { OnClickSpeedUp(); });
    if (btn_BuyStar1) AddEventOnBtn(btn_BuyStar1.get(), [this] { OnClickBuyStar2(); });
    if (btn_AddStar) AddEventOnBtn(btn_AddStar.get(), [this] { OnClickAddStar(); });
    if (btn_WatchAd) AddEventOnBtn(btn_WatchAd.get(), [this] { OnClickBuyStar1(); });
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });

    // Lets code elsewhere refresh the button by raising this event, without waiting for the next
    // Enter.
    QEventSingleton::Instance()->AddEvent(EventName::ShowDoubleBtnState, this,
                                          &UpgradeUICtr::ShowDoubleBtnState);
}

void UpgradeUICtr::End() {}

void UpgradeUICtr::Enter() {
    QUIPanel::Enter();
    // Called separately because RefreshAll does not cover the double-attributes button.
    ShowDoubleBtnState();
    RefreshAll();
}

void UpgradeUICtr::Exit() {
    GameMain::Instance()->Save();
    QUIPanel::Exit();
}

void UpgradeUICtr::RefreshAll() {
    ChangeBtnColor();
    UpdateStarCount();
    UpdateBallCost();
    UpdateFireCost();
    UpdateSpeedCost();
    UpdateBall();
    UpdateFireLevel();
    UpdateSpeedLevel();
}

void UpgradeUICtr::UpdateStarCount() {
    if (txt_StarCount)
        txt_StarCount->SetText(GameMain::CountShowChange(GameMain::Instance()->star));
}
// Rows hold references to this panel's widget members, not copies, so they must not outlive the
// panel.
UpgradeUICtr::Rows UpgradeUICtr::UpgradeRows() {
    return {{{UpgradeId::Count, btn_UpCount, txt_CountCost, txt_Count},
             {UpgradeId::Fire, btn_UpFire, txt_FireCost, txt_FireLv},
             {UpgradeId::Speed, btn_UpSpeed, txt_SpeedCost, txt_SpeedLv}}};
}

void UpgradeUICtr::UpdateBallCost() {
    ShowCost(RowOf(UpgradeRows(), UpgradeId::Count));
}
void UpgradeUICtr::UpdateFireCost() {
    ShowCost(RowOf(UpgradeRows(), UpgradeId::Fire));
}
void UpgradeUICtr::UpdateSpeedCost() {
    ShowCost(RowOf(UpgradeRows(), UpgradeId::Speed));
}
void UpgradeUICtr::UpdateBall() {
    ShowNumber(RowOf(UpgradeRows(), UpgradeId::Count));
}
void UpgradeUICtr::UpdateFireLevel() {
    ShowNumber(RowOf(UpgradeRows(), UpgradeId::Fire));
}
void UpgradeUICtr::UpdateSpeedLevel() {
    ShowNumber(RowOf(UpgradeRows(), UpgradeId::Speed));
}

void UpgradeUICtr::ChangeBtnColor() {
    for (const Row& row : UpgradeRows()) GreyUnaffordable(row);
}

void UpgradeUICtr::ShowDoubleBtnState() {
    // Bought and waiting for the next run: greyed out, as it cannot be bought again.
    ShowInteractable(btn_WatchAd.get(), !GameMain::Instance()->isDoubleBuff, doubleLook_);
}

void UpgradeUICtr::OnClickUp(UpgradeId track) {
    // Kept in a named local because `row` refers into it; calling RowOf on a temporary here would
    // leave `row` dangling on the next line.
    const Rows rows = UpgradeRows();
    const Row& row = RowOf(rows, track);
    // Greyed buttons still deliver taps, so a refused purchase is a normal case and leaves the
    // display unchanged.
    if (!BuyLevel(row)) return;
    ShowNumber(row);
    ShowCost(row);
    UpdateStarCount();
    // All rows are rechecked because they share one balance: if a purchase takes it from 120 to
    // 70, another row costing 100 turns grey though its own level did not change.
    ChangeBtnColor();
}

void UpgradeUICtr::OnClickCountUp() {
    OnClickUp(UpgradeId::Count);
}
void UpgradeUICtr::OnClickFireUp() {
    OnClickUp(UpgradeId::Fire);
}
void UpgradeUICtr::OnClickSpeedUp() {
    OnClickUp(UpgradeId::Speed);
}

void UpgradeUICtr::OnClickBuyStar1() {
    RequestDoubleAttributes();
}

void UpgradeUICtr::OnClickBuyStar2() {
    QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup);
}

void UpgradeUICtr::OnClickAddStar() {
    QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup);
}

void UpgradeUICtr::NextClick() {
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
}
