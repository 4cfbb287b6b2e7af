// BootStandIn: the start-up stand-in (panel manager, then the start menu).
#include "ui/BootStandIn.h"

#include "engine/core/TypeRegistry.h"
#include "framework/ui/QUISingleton.h"
#include "ui/StartUICtr.h"

BS_REGISTER_COMPONENT(BootStandIn);

void BootStandIn::Awake() {
    QUISingleton::Instance()->Init();
    StartRoutine("OpenMnenue", OpenMenu());
}

engine::Routine BootStandIn::OpenMenu() {
    while (!QUISingleton::Instance()->isLoadFinish) co_await engine::NextFrame{};
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
}
