// SignInUICtr: the daily sign-in popup.
#include "ui/SignInUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"

BS_REGISTER_COMPONENT(SignInUICtr);

void SignInUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnClose"),
                  [] { QUISingleton::Instance()->ClosePopupPanel(); });
}

void SignInUICtr::End() {}

void SignInUICtr::Enter() {
    QUIPanel::Enter();
}

void SignInUICtr::Exit() {
    QUIPanel::Exit();
}
