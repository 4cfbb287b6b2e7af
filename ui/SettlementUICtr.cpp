// SettlementUICtr: the settlement screen (window).
#include "ui/SettlementUICtr.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(SettlementUICtr);

void SettlementUICtr::Init() {}

void SettlementUICtr::End() {}

void SettlementUICtr::Enter() {
    QUIPanel::Enter();
}

void SettlementUICtr::Exit() {
    QUIPanel::Exit();
}
