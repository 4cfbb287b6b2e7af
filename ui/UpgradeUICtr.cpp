// UpgradeUICtr: the upgrade screen (window).
#include "ui/UpgradeUICtr.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(UpgradeUICtr);

void UpgradeUICtr::Init() {}

void UpgradeUICtr::End() {}

void UpgradeUICtr::Enter() {
    QUIPanel::Enter();
}

void UpgradeUICtr::Exit() {
    QUIPanel::Exit();
}
