// QuitUICtr: the quit popup. For now it carries only the lifecycle the panel manager drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class QuitUICtr : public QUIPanel {
    BS_COMPONENT(QuitUICtr)
public:
    QuitUICtr() = default;
    QuitUICtr(const QuitUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
