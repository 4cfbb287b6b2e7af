// UsingUICtr: the reward display popup.
#include "ui/UsingUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"

BS_REGISTER_COMPONENT(UsingUICtr);

void UsingUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnClose"),
                  [] { QUISingleton::Instance()->ClosePopupPanel(); });
}

void UsingUICtr::End() {}

void UsingUICtr::Enter() {
    QUIPanel::Enter();
}

void UsingUICtr::Exit() {
    QUIPanel::Exit();
}
