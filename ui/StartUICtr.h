// StartUICtr: the start menu (window). For now it carries only the lifecycle the panel manager
// drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class StartUICtr : public QUIPanel {
    BS_COMPONENT(StartUICtr)
public:
    StartUICtr() = default;
    StartUICtr(const StartUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
