// UsingUICtr: the reward display popup. For now it carries only the lifecycle the panel manager
// drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class UsingUICtr : public QUIPanel {
    BS_COMPONENT(UsingUICtr)
public:
    UsingUICtr() = default;
    UsingUICtr(const UsingUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
