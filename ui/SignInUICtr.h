// SignInUICtr: the daily sign-in popup. A seven-step calendar: once a day (network time) the
// player signs in; each sign-in advances the lifetime counter GameMain.SignInTime and pays
// that step's reward (ball skins, block skins or stars). Item rewards go on to the reward
// display (UsingUICtr).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class SignInUICtr : public QUIPanel {
    BS_COMPONENT(SignInUICtr)
public:
    SignInUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    SignInUICtr(const SignInUICtr& o) : QUIPanel(o) {}

    static constexpr int kDays = 7;

    engine::Ref<engine::Button> btn_SignIn;  ///< "btnSignIn": once a day
    engine::Ref<engine::Text> txt_SignIn;    ///< "btnSignIn/Done/Text": why it cannot be pressed
    engine::Ref<engine::Button> btn_Bg;      ///< "imgBg": closes the popup
    std::vector<engine::Ref<engine::Image>> imgsList;  ///< "imgAlready1".."imgAlready7"

    void Init() override;
    void End() override;
    /// Asks for the network time once, enables the button by the once-a-day rule, shows the
    /// day marks, then shows the popup.
    void Enter() override;
    void Exit() override;
    /// A time answer that arrived while open refreshes the button.
    void Update() override;

    /// The button: pressable exactly when the day is known and has no sign-in; its label
    /// says so when it is not (time being fetched, time unknown, signed in today).
    void ShowSignInButton();

    /// Enables the marks of days 1..SignInTime (at most seven); higher marks stay as they are.
    void ShowImg();
    /// Enables the mark of day serial + 1.
    void ShowImg(int serial);
    /// When today has no sign-in: stores the sign-in time, the new count and the step's
    /// reward in one transaction, then moves on.
    void OnClickSignIn();
    /// Closes the popup and re-enters what lies below.
    void OnClickNext();

    /// Whether sign-in number `count` (after the increment) is followed by the reward display.
    static bool ShowsRewardDisplay(int count);

private:
    /// The button's own colours, captured by Init, to undo its greyed-out look.
    ButtonLook signInLook_;
    /// NetTime::answers when the button was last shown.
    int shownAnswers_ = -1;
};
