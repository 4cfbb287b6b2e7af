// SkinUICtr: the skin and ball selection screen (window). For now it carries only the lifecycle the
// panel manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class SkinUICtr : public QUIPanel {
    BS_COMPONENT(SkinUICtr)
public:
    SkinUICtr() = default;
    SkinUICtr(const SkinUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
