// UpgradeUICtr: the upgrade screen (window) and the buying rules it shares with the settlement
// screen.
#include "ui/UpgradeUICtr.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/Products.h"
#include "game/SaveKeys.h"
#include "services/GameDataAnalysis.h"
#include "services/SDKManager.h"
#include "ui/SaleLook.h"
#include "ui/ShopUICtr.h"
#include "ui/StartUICtr.h"

BS_REGISTER_COMPONENT(UpgradeUICtr);

namespace {

constexpr const char* kDoubleAttributesKey = "attribute_double";
constexpr const char* kDoubleAttributesClick = "双倍属性";
/// What the button's line says while the doubling is for sale.
constexpr const char* kDoubleAttributesSub = "results.doubleSub";

void SetNumber(const engine::Ref<engine::Text>& txt, int value) {
    if (txt) txt->SetText(std::to_string(value));
}

}  // namespace

// --- shared rules ---------------------------------------------------------------------------

int UpgradeUICtr::LevelCost(int track) {
    const GameMain* gm = GameMain::Instance();
    if (track == kTrackCount) return gm->UpgradeCountCost();
    if (track == kTrackFire) return gm->UpgradeFireCost();
    return gm->UpgradeSpeedCost();
}

bool UpgradeUICtr::BuyLevel(int track) {
    GameMain* gm = GameMain::Instance();
    if (!gm->IsUpgrade(track)) return false;
    // IsUpgrade: the balance covers the cost and the level is below the last one.
    const int left = gm->star - LevelCost(track);
    int& level = track == kTrackCount  ? gm->ballCountLevel
                 : track == kTrackFire ? gm->firepowerLevel
                                       : gm->ballSpeedLevel;
    const char* key = track == kTrackCount  ? SaveKeys::BallCountLevel
                      : track == kTrackFire ? SaveKeys::FirepowerLevel
                                            : SaveKeys::BallSpeedLevel;
    const int next = level + 1;
    // The stars paid and the level bought are stored together or not at all, and used only
    // once they are in the file.
    const bool stored = gm->StoreUse(
        [&] {
            engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, left);
            engine::PlayerPrefs::SetInt(key, next);
        },
        key);
    if (!stored) {
        engine::Log::Error(std::string("升级没有存下，未扣星星：") + key);
        return false;
    }
    gm->star = left;
    level = next;
    if (track == kTrackCount)
        gm->ballCount = gm->UpgradeCount();
    else if (track == kTrackFire)
        gm->firepower = gm->UpgradeFire();
    else
        gm->ballSpeed = gm->UpgradeSpeed();
    return true;
}

void UpgradeUICtr::GreyUnaffordable(engine::Button* btn, int cost) {
    if (!btn) return;
    auto* img = btn->gameObject()->GetComponent<engine::Image>();
    if (!img) return;
    img->SetMaterial(GameMain::Instance()->star < cost ? engine::kGrayMaterial : "");
}

void UpgradeUICtr::ReportButton(const std::string& btnId) {
    GameDataAnalysis::Instance()->OnclickBtn(btnId);
}

void UpgradeUICtr::ReportPage(const std::string& pageName) {
    GameDataAnalysis::Instance()->OnClickPage(pageName);
}

void UpgradeUICtr::RequestDoubleAttributes() {
    ReportButton(kDoubleAttributesClick);
    SDKManager::Instance()->GameToAndroid(kDoubleAttributesKey);
}

void UpgradeUICtr::ShowDoubleAttributes(engine::Button* btn, const ButtonLook& look) {
    GameMain* gm = GameMain::Instance();
    // Bought and waiting for the next run: greyed out, as it cannot be bought again.
    if (gm->isDoubleBuff) {
        ShowInteractable(btn, false, look);
        return;
    }
    engine::Text* sub = nullptr;
    if (btn)
        if (engine::Transform* t = btn->transform().Find("Live/txtSub"))
            sub = t->gameObject()->GetComponent<engine::Text>();
    const Product* product = Products::Find(kDoubleAttributesKey);
    const SaleBlock why = product ? gm->WhyNotForSale(*product) : SaleBlock::Refused;
    if (SaleLook::Show(btn, look, why, sub, true) && sub)
        QLanguageText::Bind(sub, kDoubleAttributesSub);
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
    doubleLook_ = CaptureLook(btn_WatchAd.get());
    btn_Bg = GetGo<engine::Button>("imgBg");

    if (btn_UpCount) AddEventOnBtn(btn_UpCount.get(), [this] { OnClickCountUp(); });
    if (btn_UpFire) AddEventOnBtn(btn_UpFire.get(), [this] { OnClickFireUp(); });
    if (btn_UpSpeed) AddEventOnBtn(btn_UpSpeed.get(), [this] { OnClickSpeedUp(); });
    if (btn_BuyStar1) AddEventOnBtn(btn_BuyStar1.get(), [this] { OnClickBuyStar2(); });
    if (btn_AddStar) AddEventOnBtn(btn_AddStar.get(), [this] { OnClickAddStar(); });
    if (btn_WatchAd) AddEventOnBtn(btn_WatchAd.get(), [this] { OnClickBuyStar1(); });
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });

    QEventSingleton::Instance()->AddEvent(EventName::ShowDoubleBtnState, this,
                                          &UpgradeUICtr::ShowDoubleBtnState);
}

void UpgradeUICtr::End() {}

void UpgradeUICtr::Enter() {
    QUIPanel::Enter();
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
void UpgradeUICtr::UpdateBallCost() {
    SetNumber(txt_CountCost, LevelCost(kTrackCount));
}
void UpgradeUICtr::UpdateFireCost() {
    SetNumber(txt_FireCost, LevelCost(kTrackFire));
}
void UpgradeUICtr::UpdateSpeedCost() {
    SetNumber(txt_SpeedCost, LevelCost(kTrackSpeed));
}
void UpgradeUICtr::UpdateBall() {
    SetNumber(txt_Count, GameMain::Instance()->ballCount);
}
void UpgradeUICtr::UpdateFireLevel() {
    SetNumber(txt_FireLv, GameMain::Instance()->firepowerLevel);
}
void UpgradeUICtr::UpdateSpeedLevel() {
    SetNumber(txt_SpeedLv, GameMain::Instance()->ballSpeedLevel);
}

void UpgradeUICtr::ChangeBtnColor() {
    GreyUnaffordable(btn_UpCount.get(), LevelCost(kTrackCount));
    GreyUnaffordable(btn_UpFire.get(), LevelCost(kTrackFire));
    GreyUnaffordable(btn_UpSpeed.get(), LevelCost(kTrackSpeed));
}

void UpgradeUICtr::ShowDoubleBtnState() {
    ShowDoubleAttributes(btn_WatchAd.get(), doubleLook_);
}

void UpgradeUICtr::OnClickCountUp() {
    if (!BuyLevel(kTrackCount)) return;
    UpdateBall();
    UpdateBallCost();
    UpdateStarCount();
    ChangeBtnColor();
}

void UpgradeUICtr::OnClickFireUp() {
    if (!BuyLevel(kTrackFire)) return;
    UpdateFireLevel();
    UpdateFireCost();
    UpdateStarCount();
    ChangeBtnColor();
}

void UpgradeUICtr::OnClickSpeedUp() {
    if (!BuyLevel(kTrackSpeed)) return;
    UpdateSpeedLevel();
    UpdateSpeedCost();
    UpdateStarCount();
    ChangeBtnColor();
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
