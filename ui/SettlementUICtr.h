// SettlementUICtr: the settlement screen (window). For now it carries only the lifecycle the panel
// manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class SettlementUICtr : public QUIPanel {
    BS_COMPONENT(SettlementUICtr)
public:
    SettlementUICtr() = default;
    SettlementUICtr(const SettlementUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
