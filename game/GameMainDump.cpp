// GameMain: its members of --dump-state, every field under its own name, and the unlock
// names still marked new.
#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "framework/ui/QUIPanel.h"
#include "game/GameMain.h"

namespace {

using nlohmann::json;

json Vec(const engine::Vector3& v) {
    return json::array({v.x, v.y, v.z});
}

/// A scene reference as the object's name, or null when empty or destroyed.
template <class T>
json NameOf(const engine::Ref<T>& ref) {
    const T* target = ref.get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        return target->name;
    } else {
        return target->gameObject() ? json(target->gameObject()->name) : json(nullptr);
    }
}

json Dump() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // Never create the controller just to describe it.
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return nullptr;
    json colors = json::array();
    for (const engine::Color& c : g->newColor) colors.push_back(json::array({c.r, c.g, c.b, c.a}));
    return json{
        {"star", g->star},
        {"getCoin", g->getCoin},
        {"starGoPos", Vec(g->starGoPos)},
        {"currentScore", g->currentScore},
        {"RecordScore", g->RecordScore},
        {"buffTime", g->buffTime},
        {"KValue", g->KValue},
        {"currentWave", g->currentWave},
        {"currentStar", g->currentStar},
        {"isCreateBall", g->isCreateBall},
        {"isBuffCreated", g->isBuffCreated},
        {"isCol", g->isCol},
        {"isReady", g->isReady},
        {"isDoubleBuff", g->isDoubleBuff},
        {"SignInTime", g->SignInTime},
        {"ShootBallCount", g->ShootBallCount},
        {"maxShootBallCount", g->maxShootBallCount},
        {"ballCount", g->ballCount},
        {"ballCountLevel", g->ballCountLevel},
        {"firepower", g->firepower},
        {"firepowerLevel", g->firepowerLevel},
        {"ballSpeed", g->ballSpeed},
        {"ballSpeedLevel", g->ballSpeedLevel},
        {"tempSpeed", g->tempSpeed},
        {"tempFirePower", g->tempFirePower},
        {"tempSerial", g->tempSerial},
        {"tempFirePowerLv", g->tempFirePowerLv},
        {"tempSpeedLv", g->tempSpeedLv},
        {"isFirsrGame", g->isFirsrGame},
        {"startX", g->startX},
        {"bt", ToString(g->bt)},
        {"gameState", ToString(g->gameState)},
        {"blockSetSpeed", g->blockSetSpeed},
        {"LineNum", g->LineNum},
        {"BlockCount", g->BlockCount},
        {"isCreateGrid", g->isCreateGrid},
        {"isUpgrade", g->isUpgrade},
        {"isCreateBoss", g->isCreateBoss},
        {"isOn_Sound", g->isOn_Sound},
        {"isOn_Music", g->isOn_Music},
        {"stepX", g->stepX},
        {"screenRect", json::array({g->screenRect.x, g->screenRect.y, g->screenRect.width,
                                    g->screenRect.height})},
        {"GameStart", g->GameStart},
        {"lastBlockSet", NameOf(g->lastBlockSet)},
        {"gameUiCtr", NameOf(g->gameUiCtr)},
        {"numberOfColumn", g->numberOfColumn},
        {"numberOfRow", g->numberOfRow},
        {"leftWall", NameOf(g->leftWall)},
        {"rightWall", NameOf(g->rightWall)},
        {"bottomWall", NameOf(g->bottomWall)},
        {"topWall", NameOf(g->topWall)},
        {"background", NameOf(g->background)},
        {"bottomLimit", Vec(g->bottomLimit)},
        {"bt1", ToString(g->bt1)},
        {"Interval", g->Interval},
        {"firstClicked", g->firstClicked},
        {"secondClicked", g->secondClicked},
        {"uiLayerMask", g->uiLayerMask},
        {"poolName", g->poolName},
        {"coinArr", g->coinArr},
        {"pointList", g->pointList},
        {"weights1", g->weights1},
        {"bossWeights", g->bossWeights},
        {"CoinWeights", g->CoinWeights},
        {"newColor", colors},
    };
}

/// The unlock names still marked new, also a member of their own at the dump's top level.
json DumpPointList() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return json::array();
    return g->pointList;
}

const engine::detail::StateDumpRegistrar kRegistrar("GameMain", Dump);
const engine::detail::StateDumpRegistrar kPointListRegistrar("pointList", DumpPointList);

}  // namespace
