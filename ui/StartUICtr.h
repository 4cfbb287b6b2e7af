// StartUICtr: the start menu (window): best score, stars, the red point for new unlocks, the
// buttons to the skin, shop, upgrade and sign-in screens, the sound toggle, the unfolding
// settings list and the start area that begins a run.
#pragma once

#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class StartUICtr : public QUIPanel {
    BS_COMPONENT(StartUICtr)
public:
    StartUICtr() = default;
    /// A copy keeps the configured fields; widgets are found again by Init.
    StartUICtr(const StartUICtr& o) : QUIPanel(o) { engine::CopyFields(o, *this); }

    engine::Ref<engine::Text> txt_Count;      ///< "txtStar": the star balance
    engine::Ref<engine::Text> txt_Score;      ///< "txtRecord": the best score
    engine::Ref<engine::Button> btn_Skin;     ///< "btnSkin": the skin screen
    engine::Ref<engine::Button> btn_AddStar;  ///< "btnAddStar": the star shop
    engine::Ref<engine::Button> btn_Set;      ///< "btnSet": its children are the settings list
    engine::Ref<engine::Button> btn_Upgrade;  ///< "btnUpgrade": the upgrade screen
    engine::Ref<engine::Button> btn_Sound;    ///< "btnSound": the effect sound toggle
    engine::Ref<engine::Button> btn_Music;    ///< "btnMusic": the music toggle
    engine::Ref<engine::Button> btn_SignIn;   ///< "btnSignIn": the sign-in popup
    engine::Ref<engine::Button> btn_Lang;     ///< "btnLanguage": the language switch
    engine::Ref<engine::Text> txt_Lang;       ///< "txtLanguage": the language shown
    engine::Ref<engine::Image> img_SetBg;     ///< "imgSetBg": backdrop of the settings button
    engine::Ref<engine::Image> img_Sound;     ///< the sound toggle's picture
    engine::Ref<engine::Image> img_Music;     ///< the music toggle's picture
    engine::Ref<engine::Image> img_point;     ///< "imgPoint": the red point
    std::vector<engine::Ref<engine::GameObject>> child;   ///< the settings list's items
    std::vector<engine::Ref<engine::GameObject>> allObj;  ///< items the current move carries
    std::vector<float> allPos;  ///< target local y of each entry of allObj
    bool isCanClick = true;     ///< false while the settings list moves
    float shiftY = 15.0f;       ///< UI units a moving item travels per frame

    /// The configured fields (Fields.h).
    template <class F>
    static void Fields(F&& field) {
        field("shiftY", &StartUICtr::shiftY);
    }
    void Configure(const engine::ConfigFields& fields) override;

    static constexpr const char* kSoundOnSprite = "UI/Sound_blue";
    static constexpr const char* kSoundOffSprite = "UI/Sound_white";
    static constexpr const char* kMusicOnSprite = "UI/Music_blue";
    static constexpr const char* kMusicOffSprite = "UI/Music_white";

    void Init() override;
    void End() override;
    void Enter() override;
    /// Hides the menu. A settings move cut short by hiding ends its movers, so the items are
    /// put on their targets at once and the click lock is released.
    void Exit() override;

    void ScoreNumShow();
    void StarNumShow();
    /// Shows the red point exactly when the list of unseen unlocks is not empty.
    void ShowPoint();

    void OnClickSkinButton();
    void OnClickBuyButton();
    void OnClickUpgradeButton();
    void OnClickSignIn();
    void OnClickSound();
    /// Inverts GameMain.isOn_Music, then ShowMusicButton.
    void OnClickMusic();
    /// Switches to the next language of the list, at once on every text shown, and saves the
    /// choice under "_keyLanguageType".
    void OnClickLanguage();
    /// The language switch shows the label of the language in use ("EN", "中").
    void ShowLanguageButton();
    /// Unfolds or folds the settings list; refused with "点击过快" while it moves.
    void OnClickSetButton();
    /// Shows the sound state and stores it inverted under "isOnSound" (0 on, 1 off).
    void ShowSoundButton();
    /// Shows the music state, switches the music player, and stores the state inverted under
    /// "isOnMusic" (0 on, 1 off), as the game controller reads it at start-up.
    void ShowMusicButton();

    /// The start area's pointer handler: starts a run only in the frame the pointer is released.
    void SlideStart();
    /// SetGame, the in-game display as window, StartGame.
    void StartGame();

    void SetBtnInit();
    void MoveToTarget(engine::GameObject* item, bool isDown);
    /// 1 shows every list item, 0 hides them, 2 sets them all opposite to the first item.
    void ChildListState(engine::GameObject* item, int isShow);
    /// 0 flips the object's active state, 1 activates it, anything else deactivates it.
    static void SetState(engine::GameObject* go, int state);

private:
    engine::Routine SetObjectsPosition(bool isDown);
    engine::Routine Wait(bool isDown);
    engine::Routine GoToPointDownItem(engine::Ref<engine::GameObject> currentObj, float target,
                                      bool isDown, bool isFinish);
    engine::Routine GoToPointUpItem(engine::Ref<engine::GameObject> currentObj, float target,
                                    bool isDown, bool isFinish);
    /// Puts every item of the current move on its target (a move cut short by Exit).
    void FinishMoveAtOnce();
    bool moving_ = false;
    bool movingDown_ = false;
};
