// InGameUICtr: the in-run display (window).
#include "ui/InGameUICtr.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(InGameUICtr);

void InGameUICtr::Init() {}

void InGameUICtr::End() {}

void InGameUICtr::Enter() {
    QUIPanel::Enter();
}

void InGameUICtr::Exit() {
    QUIPanel::Exit();
}
