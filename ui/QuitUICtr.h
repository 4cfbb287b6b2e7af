// QuitUICtr: the quit popup, opened by the back key over any screen. It stops the game while
// it is open, saves and quits on confirm, and on closing gives back the state it found.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class QuitUICtr : public QUIPanel {
    BS_COMPONENT(QuitUICtr)
public:
    QuitUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    QuitUICtr(const QuitUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Button> btn_Confirm;  ///< "btnConfirm": save and quit
    engine::Ref<engine::Button> btn_Cancle;   ///< "btnCancle": go back
    engine::Ref<engine::Text> txt_Show;       ///< "txtShow": the hint line
    engine::Ref<engine::Text> txt_Sub;        ///< "txtSub": whether progress is saved
    engine::Color transparentColor;           ///< the hint's colour with alpha 0

    void Init() override;
    void End() override;
    /// Stops the game (input off, time scale 0) and writes the hint. The first Enter of an
    /// opening records the time scale and input it found; entering again while open (another
    /// back press) keeps that record. It says whether progress is saved: when something paid
    /// for is not yet (the store could not take it), it says so and offers to wait (the
    /// cancel button reads "Wait", the confirm button "Quit anyway").
    void Enter() override;
    /// Hides the popup and gives back the recorded time scale and input.
    void Exit() override;

    /// GameMain::Save, then quits the application.
    void OnClickConfirm();
    /// Closes the popup, re-entering what lies below, and keeps the state given back; while
    /// something is not saved it tries once more (the game goes on trying).
    void OnClickNext();

    /// What closing gives back: the time scale and GameMain::isReady found on opening.
    float givenBackTimeScale() const { return _foundTimeScale; }
    bool givenBackReady() const { return _foundReady; }

private:
    void GiveBack() const;
    /// The saved line and the buttons' words, by whether everything is saved.
    void ShowSaved();

    engine::Color subColour_;  ///< the saved line's colour as made
    bool _open = false;
    float _foundTimeScale = 1.0f;
    bool _foundReady = true;
};
