// RestarUICtr: the revive popup. For now it carries only the lifecycle the panel manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class RestarUICtr : public QUIPanel {
    BS_COMPONENT(RestarUICtr)
public:
    RestarUICtr() = default;
    RestarUICtr(const RestarUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
