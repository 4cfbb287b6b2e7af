// ShopUICtr: the shop popup. For now it carries only the lifecycle the panel manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class ShopUICtr : public QUIPanel {
    BS_COMPONENT(ShopUICtr)
public:
    ShopUICtr() = default;
    ShopUICtr(const ShopUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
