// RestarUICtr: the revive popup.
#include "ui/RestarUICtr.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(RestarUICtr);

void RestarUICtr::Init() {}

void RestarUICtr::End() {}

void RestarUICtr::Enter() {
    QUIPanel::Enter();
}

void RestarUICtr::Exit() {
    QUIPanel::Exit();
}
