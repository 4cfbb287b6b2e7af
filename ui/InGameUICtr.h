// InGameUICtr: the in-run display (window). For now it carries only the lifecycle the panel manager
// drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class InGameUICtr : public QUIPanel {
    BS_COMPONENT(InGameUICtr)
public:
    InGameUICtr() = default;
    InGameUICtr(const InGameUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
