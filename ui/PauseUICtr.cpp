// PauseUICtr: the pause popup.
#include "ui/PauseUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"

BS_REGISTER_COMPONENT(PauseUICtr);

void PauseUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnClose"),
                  [] { QUISingleton::Instance()->ClosePopupPanel(); });
}

void PauseUICtr::End() {}

void PauseUICtr::Enter() {
    QUIPanel::Enter();
}

void PauseUICtr::Exit() {
    QUIPanel::Exit();
}
