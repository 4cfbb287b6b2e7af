// PauseUICtr: the pause popup. For now it carries only the lifecycle the panel manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class PauseUICtr : public QUIPanel {
    BS_COMPONENT(PauseUICtr)
public:
    PauseUICtr() = default;
    PauseUICtr(const PauseUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
