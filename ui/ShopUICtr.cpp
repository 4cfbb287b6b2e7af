// ShopUICtr: the shop popup.
#include "ui/ShopUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"

BS_REGISTER_COMPONENT(ShopUICtr);

void ShopUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnClose"),
                  [] { QUISingleton::Instance()->ClosePopupPanel(); });
}

void ShopUICtr::End() {}

void ShopUICtr::Enter() {
    QUIPanel::Enter();
}

void ShopUICtr::Exit() {
    QUIPanel::Exit();
}
