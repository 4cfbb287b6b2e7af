// SettlementUICtr: the settlement screen (window), opened when a failed run is not revived:
// pays the run's stars into the balance (doubled with the permanent double coins) and counts
// the shown total up, shows the best score with a new-record badge, and offers the upgrades,
// the one-run double attributes, the star shop and the way back to the start menu.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUIPanel.h"
#include "ui/UpgradeUICtr.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class SettlementUICtr : public QUIPanel {
    BS_COMPONENT(SettlementUICtr)
public:
    SettlementUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    SettlementUICtr(const SettlementUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Text> txt_StarCount;    ///< "txtStar": the shown total, abbreviated
    engine::Ref<engine::Text> txt_CurrentStar;  ///< "txtCurrentStar": "+" and the stars to count
    engine::Ref<engine::Text> txt_Score;        ///< "txtScore": the best score
    engine::Ref<engine::Text> txt_CountCost;    ///< "txtCountCost"
    engine::Ref<engine::Text> txt_FireCost;     ///< "txtFireCost"
    engine::Ref<engine::Text> txt_SpeedCost;    ///< "txtSpeedCost"
    engine::Ref<engine::Text> txt_Count;        ///< "txtCount": GameMain.ballCount
    engine::Ref<engine::Text> txt_FireLv;       ///< "txtFireLevel"
    engine::Ref<engine::Text> txt_SpeedLv;      ///< "txtSpeedLevel"
    engine::Ref<engine::Text> txt_record;       ///< "txtRecord": the new-record badge
    engine::Ref<engine::Button> btn_UpCount;    ///< "btnUpCount"
    engine::Ref<engine::Button> btn_UpFire;     ///< "btnUpFire"
    engine::Ref<engine::Button> btn_UpSpeed;    ///< "btnUpSpeed"
    engine::Ref<engine::Button> btn_WatchAd;    ///< "btnWatchAd": the one-run double attributes
    engine::Ref<engine::Button> btn_BuyStar1;   ///< "btnBuyStar1": the star shop
    engine::Ref<engine::Button> btn_Bg;         ///< "imgBg": the background, back to the start menu
    int starTemp1 = 0;                          ///< the star total as currently shown
    int starTemp2 = 0;  ///< stars paid by this run not yet counted into the shown total

    /// Seconds before the count-up starts, and between two counted stars.
    static constexpr float kCountDelay = 2.0f;
    static constexpr float kCountStep = 0.1f;

    void Init() override;
    void End() override;
    /// Pays the run's stars, refreshes everything and starts the count-up.
    void Enter() override;
    /// Saves the progress, then hides the screen (ending the count-up).
    void Exit() override;

    /// Pays GameMain.currentStar (twice with "DoubleCoin" = "true") into the balance and
    /// stores it (Enter runs it in one transaction with UpdateScoreCount).
    void InitStar();
    void UpdateStarCount();
    void UpdateCurrentStar();
    /// Shows the best score; a run that beat it shows the badge and stores the new best.
    void UpdateScoreCount();
    void UpdateBallCost();
    void UpdateFireCost();
    void UpdateSpeedCost();
    void UpdateBall();
    void UpdateFireLevel();
    void UpdateSpeedLevel();
    /// The count-up of the shown total, one star every kCountStep after kCountDelay.
    engine::Routine StarReduce();
    /// Greys every upgrade button whose next level costs more than the balance.
    void ChangeBtnColor();
    /// The double-attributes button is interactable exactly while none are bought; bought,
    /// it is grey and says so.
    void ShowDoubleBtnState();

    void OnClickCountUp();
    void OnClickFireUp();
    void OnClickSpeedUp();
    /// Buys the one-run double attributes through the store.
    void OnClickBuyStar1();
    /// Opens the star shop as a popup.
    void OnClickBuyStar2();
    /// Back to the start menu, reported to analytics as a click on this page.
    void NextClick();

private:
    UpgradeUICtr::Rows UpgradeRows();
    /// A tap on a row's button: buys its level and refreshes what the purchase changed.
    void OnClickUp(UpgradeId track);
    /// After a purchase the shown total is the real one and nothing is left to count.
    void SettleShownTotal();

    /// The double-attributes button's own colours, to undo its greyed-out look.
    ButtonLook doubleLook_;
};
