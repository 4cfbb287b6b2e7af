// PauseUICtr: the pause popup, opened by the in-game display's pause button with the game
// already stopped. It continues the run or leaves it for the start menu.
#pragma once

#include "engine/core/Object.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
}

class PauseUICtr : public QUIPanel {
    BS_COMPONENT(PauseUICtr)
public:
    PauseUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    PauseUICtr(const PauseUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Button> btn_Menu;  ///< "btnMenu": leave the run for the start menu
    engine::Ref<engine::Button> btn_Next;  ///< "btnNext": continue the run

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;

    /// Leaves the run without settlement: start menu, GameMain::GameRestar, time scale 1.
    void OnClickMenu();
    /// Continues: time scale 1 and the in-game display opened afresh (the launcher resets).
    void OnClickNext();
};
