// GameDataAnalysis: analytics events. This bridge only logs page visits; the platform
// services work completes it with the analytics client.
#pragma once

#include <string>

#include "framework/MonoSingleton.h"

class GameDataAnalysis : public MonoSingleton<GameDataAnalysis> {
    BS_COMPONENT(GameDataAnalysis)
public:
    GameDataAnalysis() = default;
    GameDataAnalysis(const GameDataAnalysis& o) = default;

    /// Reports a visit of the page `name`.
    void pageBegin(const std::string& name);
};
