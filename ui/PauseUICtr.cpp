// PauseUICtr: the pause popup.
#include "ui/PauseUICtr.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"

// Screens this one opens; the panel manager needs only their names.
class InGameUICtr;
class StartUICtr;

BS_REGISTER_COMPONENT(PauseUICtr);

void PauseUICtr::Init() {
    btn_Menu = GetGo<engine::Button>("btnMenu");
    btn_Next = GetGo<engine::Button>("btnNext");
    if (btn_Menu) AddEventOnBtn(btn_Menu.get(), [this] { OnClickMenu(); });
    if (btn_Next) AddEventOnBtn(btn_Next.get(), [this] { OnClickNext(); });
    // The card's corner close continues the run, like the continue button.
    if (auto* close = GetGo<engine::Button>("btnClose"))
        AddEventOnBtn(close, [this] { OnClickNext(); });
}

void PauseUICtr::End() {}

void PauseUICtr::Enter() {
    QUIPanel::Enter();
}

void PauseUICtr::Exit() {
    QUIPanel::Exit();
}

void PauseUICtr::OnClickMenu() {
    // The window change closes this popup and the in-game display first.
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
    GameMain::Instance()->GameRestar();
    engine::Time::SetTimeScale(1.0f);
}

void PauseUICtr::OnClickNext() {
    engine::Time::SetTimeScale(1.0f);
    QUISingleton::Instance()->OpenPanel<InGameUICtr>(ePanelType::Window);
}
