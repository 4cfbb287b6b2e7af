// SignInUICtr: the daily sign-in popup. For now it carries only the lifecycle the panel manager
// drives.
#pragma once

#include "framework/ui/QUIPanel.h"

class SignInUICtr : public QUIPanel {
    BS_COMPONENT(SignInUICtr)
public:
    SignInUICtr() = default;
    SignInUICtr(const SignInUICtr& o) : QUIPanel(o) {}

    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;
};
