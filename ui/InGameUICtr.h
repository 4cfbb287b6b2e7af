// InGameUICtr: the in-run display (window): stars, score and ball count, the fail-line
// warning, the buff banner and the blinking buff icon, pause, the tap-to-continue overlay
// after a revive, and the launcher on "imgPeople/Send".
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Text;
class Image;
class Button;
}  // namespace engine

class InGameUICtr : public QUIPanel {
    BS_COMPONENT(InGameUICtr)
public:
    InGameUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    InGameUICtr(const InGameUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Text> txt_StarCount;  ///< "txtStar": the run's stars
    engine::Ref<engine::Text> txt_Score;      ///< "txtScore": the run's score
    engine::Ref<engine::Text> txt_BallCount;  ///< "txtBallCount": the run's ball count
    engine::Ref<engine::Button> btn_Pause;    ///< "btnStop"
    engine::Ref<engine::Button> btn_StopBG;   ///< "btnStopBG": the tap-to-continue overlay
    engine::Ref<engine::Image> img_DeadLine;  ///< "imgFailLine": the fail-line warning
    engine::Ref<engine::Image> img_BuffTime;  ///< "imgBuffTime": the sliding buff banner
    engine::Ref<engine::Image> img_Breath;    ///< "imgBreath": the blinking buff icon
    engine::Ref<engine::Image> img_People;    ///< "imgPeople": the launcher's base
    engine::Ref<engine::Text> txt_BuffName;   ///< "txtBuffName": the banner's label

    static constexpr float kBannerStartX = 900.0f;

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;

    // --- event handlers ---------------------------------------------------------------
    void CoinsNumShow();
    void ScoreNumShow();
    void UpdateBallCount();
    /// Shows the fail-line warning (fading to alpha 0.5).
    void BeforeDead();
    /// Hides the fail-line warning.
    void StopDeadBreath();
    /// Slides the banner of buff `i` (0 ice, 1 speed, 2 firepower; others keep the picture).
    void ShowBuffTime(float i);
    /// Blinks the icon of buff `serial` for the 8 seconds of a block's buff.
    void ShowBreath(float serial);
    /// Blinks the icon of buff `serial` for the 10 seconds of the revive buff.
    void ShowBreath2(float serial);

    // --- routines ---------------------------------------------------------------------
    engine::Routine ImgBuffTimeMove();
    engine::Routine EBreath(int buffTime);

    // --- buttons ----------------------------------------------------------------------
    /// Pauses the game and opens the pause popup.
    void OnClickPause();
    /// Freezes the game behind the tap-to-continue overlay (after a revive).
    void ShowStopBg();
    /// Resumes from the overlay and grants a random 10-second buff.
    void OnClickStopGame();

    /// "UI/BLN_" + the buff number in its shortest decimal form.
    static std::string BreathSprite(float serial);
    /// A float in its shortest decimal form (0, 1, 2.5).
    static std::string ShortFloat(float v);

private:
    engine::Tween _breathTween;    ///< the running blink, ended when the next one starts
    engine::Tween _deadLineTween;  ///< the warning's current fade
    engine::Tween _bannerSlide;    ///< the banner's slide in progress
};
