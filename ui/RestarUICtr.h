// RestarUICtr: the revive popup, opened one second after a run fails. It counts down from 7
// on game time and offers a revive through the store; the countdown running out, or a tap on
// the background, clears the field and opens the settlement screen.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class RestarUICtr : public QUIPanel {
    BS_COMPONENT(RestarUICtr)
public:
    RestarUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    RestarUICtr(const RestarUICtr& o) : QUIPanel(o) {}

    /// The product a revive buys.
    static constexpr const char* kReviveProduct = "Resurrection_life";
    /// Seconds the countdown starts from.
    static constexpr int kCountdown = 7;

    engine::Ref<engine::Text> txt_Time;        ///< "txtTime": the countdown number
    engine::Ref<engine::Button> btn_Bg;        ///< "imgBg": tapping the background declines
    engine::Ref<engine::Button> btn_WatchAd;   ///< "btnWatchAd": buy the revive
    int _time = kCountdown;                    ///< seconds left; 7 on each Enter

    /// Finds the widgets, binds the buttons, subscribes to the event Reborn and adds the
    /// countdown to the state dump ("RestarUICtr").
    void Init() override;
    void End() override;
    /// Shows the popup and starts the countdown from 7.
    void Enter() override;
    void Exit() override;
    void OnDestroy() override;

    /// txt_Time <- _time.
    void UpdateTime();
    /// One step a second of game time down to 0, which declines the revive.
    engine::Routine TimeReduce();
    /// Asks the store bridge for the revive product; the countdown keeps running.
    void OnClickWatch();
    /// The revive was bought: the in-game display is opened again and the run revived
    /// behind its tap-to-continue overlay. Ignored while the popup is not open.
    void Reborn();
    /// Declines: every line is destroyed and the settlement screen opened.
    void NextClick();

    /// True while the popup is shown.
    bool IsOpen() const;
};
