// SkinUICtr: the skin and ball selection screen (window).
#include "ui/SkinUICtr.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(SkinUICtr);

void SkinUICtr::Init() {}

void SkinUICtr::End() {}

void SkinUICtr::Enter() {
    QUIPanel::Enter();
}

void SkinUICtr::Exit() {
    QUIPanel::Exit();
}
