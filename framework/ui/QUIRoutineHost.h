// QUIRoutineHost: a stand-in scene object that hosts the panel manager's loading routine
// while no game controller exists to host it.
#pragma once

#include "framework/MonoSingleton.h"

class QUIRoutineHost : public MonoSingleton<QUIRoutineHost> {
    BS_COMPONENT(QUIRoutineHost)
public:
    QUIRoutineHost() = default;
    QUIRoutineHost(const QUIRoutineHost& o) : MonoSingleton<QUIRoutineHost>(o) {}
};
