// The launcher's and the balls' members of --dump-state: "balls" (in flight, lent and pooled)
// and "launcher" (the aim angle and whether the stream runs).
#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/GameMain.h"
#include "shooting/ArrowLine.h"
#include "shooting/BallCtr.h"
#include "shooting/BatteryCtr.h"

namespace {

// Looks its objects up in the scene rather than through Instance(). Without a runtime the whole
// member is JSON null; with one, a missing GameMain or pool only turns its numbers into 0, so the
// keys stay the same for readers of the dump.
nlohmann::json BallsState() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    engine::Scene& scene = rt->scene();
    nlohmann::json j;
    const GameMain* gm = scene.FindObjectOfType<GameMain>(true);
    j["inFlight"] = gm ? gm->ShootBallCount : 0;
    j["active"] = scene.FindObjectsOfType<BallCtr>().size();
    const QPoolSingleton* pools = scene.FindObjectOfType<QPoolSingleton>(true);
    const BatteryCtr* bat = scene.FindObjectOfType<BatteryCtr>(true);
    // The launcher's own poolName picks the pool. Without a launcher the name falls back to
    // "BallPool", the default of both BatteryCtr and BallCtr.
    const QPoolSingleton::SpawnPool* pool =
        pools ? pools->FindPool(bat ? bat->poolName : std::string("BallPool")) : nullptr;
    j["poolOut"] = pool ? pool->TrueCount() : 0;
    j["poolIn"] = pool ? pool->FalseCount() : 0;
    return j;
}

nlohmann::json LauncherState() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    const BatteryCtr* bat = rt->scene().FindObjectOfType<BatteryCtr>(true);
    if (!bat) return nullptr;
    // "angle" and "rotation" may differ: SetMousePos stores the angle before it tests the limits.
    // With the default limit of 80, a pointer at 85 gives angle 85 while the rotation keeps its
    // last accepted value.
    nlohmann::json j = {{"angle", bat->angle},
                        {"rotation", bat->transform().localRotation()},
                        {"isClick", bat->isClick},
                        {"firing", bat->IsRoutineRunning("SendBall")}};
    // The launcher finds its preview in Start, so before that the dump has no "preview" key. A
    // hidden preview is still listed, with "active" false.
    if (const ArrowLine* a = bat->arrow()) {
        nlohmann::json p = {{"active", a->gameObject()->activeSelf()}};
        if (const engine::SpriteRenderer* line = a->_lineSprite.get()) p["line"] = line->size.y;
        if (const engine::SpriteRenderer* b = a->_refractionRenderer.get()) {
            engine::Vector2 at = b->transform().position();
            p["bounce"] = {{"enabled", b->enabled()},
                           {"at", {at.x, at.y}},
                           {"rotation", b->transform().rotation()},
                           {"length", b->size.y}};
        }
        j["preview"] = p;
    }
    return j;
}

// Nothing refers to these two objects by name; constructing them at start-up ties each function to
// its key in the dump.
const engine::detail::StateDumpRegistrar kBalls("balls", BallsState);
const engine::detail::StateDumpRegistrar kLauncher("launcher", LauncherState);

}  // namespace
