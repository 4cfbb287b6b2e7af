// QuitUICtr: the quit popup.
#include "ui/QuitUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"

BS_REGISTER_COMPONENT(QuitUICtr);

void QuitUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnClose"),
                  [] { QUISingleton::Instance()->ClosePopupPanel(); });
}

void QuitUICtr::End() {}

void QuitUICtr::Enter() {
    QUIPanel::Enter();
}

void QuitUICtr::Exit() {
    QUIPanel::Exit();
}
