// GameDataAnalysis: page visits, logged until the analytics client is wired in.
#include "services/GameDataAnalysis.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(GameDataAnalysis);

void GameDataAnalysis::pageBegin(const std::string& name) {
    engine::Log::Info("进入页面 " + name);
}
