// UpgradeUICtr: the upgrade screen (window). For now it carries only the lifecycle the panel
// manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class UpgradeUICtr : public QUIPanel {
    BS_COMPONENT(UpgradeUICtr)
public:
    UpgradeUICtr() = default;
    UpgradeUICtr(const UpgradeUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
