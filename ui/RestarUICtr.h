// RestarUICtr: the revive popup, opened one second after a run fails. It counts down from 7
// on game time and offers a revive through the store; the countdown running out, or a tap on
// the background, clears the field and opens the settlement screen.
//
// A payment is never lost: while the host is asked for the revive the countdown holds, and
// a paid revive is first a stored credit (GameMain.reviveCredit) that the popup spends. One
// whose answer comes after the popup closed stays, and the next revive popup offers it free.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/ui/ButtonLook.h"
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

    engine::Ref<engine::Text> txt_Time;       ///< "txtTime": the countdown number
    engine::Ref<engine::Button> btn_Bg;       ///< "imgBg": tapping the background declines
    engine::Ref<engine::Button> btn_WatchAd;  ///< "btnWatchAd": buy the revive
    engine::Ref<engine::Text> txt_Offer;      ///< "btnWatchAd/Text": what the button offers
    engine::Ref<engine::Text> txt_Price;      ///< "btnWatchAd/Sub": its price, or "already paid"
    engine::Ref<engine::Text> txt_Countdown;  ///< "txtCountdown": the line under the number
    int _time = kCountdown;                   ///< seconds left; 7 on each Enter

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
    /// One step a second of game time down to 0, which declines the revive; it holds while
    /// the host is asked for the revive.
    engine::Routine TimeReduce();
    /// Spends a revive already paid for, or asks the store bridge for the revive product.
    void OnClickWatch();
    /// The revive was bought (the event Reborn, after the bridge stored it as a credit): the
    /// popup spends it at once; a popup that is not open leaves it for the next failure.
    void Reborn();
    /// Spends one revive credit (stored): the in-game display is opened again and the run
    /// revived behind its tap-to-continue overlay.
    void Revive();
    /// The host is being asked for the revive product.
    bool WaitingForHost() const;
    /// Declines: every line is destroyed and the settlement screen opened.
    void NextClick();

    /// True while the popup is shown.
    bool IsOpen() const;

private:
    /// The button offers the revive free while a paid one waits ("免费复活", "已支付"), else
    /// at the price the store charges for it; greyed out, saying why, while the store could
    /// not keep the credit.
    void ShowOffer();
    /// The line under the countdown says that the payment is awaited ("正在等待支付结果"),
    /// or what it says otherwise.
    void ShowWaiting(bool waiting);
    /// The offer's button as made, to grey it out while the store could not keep a revive.
    ButtonLook offerLook_;
};
