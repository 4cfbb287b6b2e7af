// GameMain: its members of --dump-state, every listed field under its own name, and the
// unlock names still marked new.
#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "framework/ui/QUIPanel.h"
#include "game/GameMain.h"

namespace {

nlohmann::json Dump() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // Never create the controller just to describe it.
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return nullptr;
    return engine::DumpFields(*g);
}

/// The unlock names still marked new, also a member of their own at the dump's top level.
nlohmann::json DumpPointList() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return nlohmann::json::array();
    return g->pointList;
}

const engine::detail::StateDumpRegistrar kRegistrar("GameMain", Dump);
const engine::detail::StateDumpRegistrar kPointListRegistrar("pointList", DumpPointList);

}  // namespace
