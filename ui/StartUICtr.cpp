// StartUICtr: the start menu (window).
#include "ui/StartUICtr.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "framework/ui/QUISingleton.h"
#include "ui/ShopUICtr.h"

BS_REGISTER_COMPONENT(StartUICtr);

void StartUICtr::Init() {
    AddEventOnBtn(GetGo<engine::Button>("btnShop"),
                  [] { QUISingleton::Instance()->OpenPanel<ShopUICtr>(ePanelType::Popup); });
}

void StartUICtr::End() {}

void StartUICtr::Enter() {
    QUIPanel::Enter();
}

void StartUICtr::Exit() {
    QUIPanel::Exit();
}
