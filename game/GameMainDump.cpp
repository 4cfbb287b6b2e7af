// GameMain: its member of --dump-state, every listed field under its own name.
#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/GameMain.h"
#include "ui/InGameUICtr.h"

namespace {

nlohmann::json Dump() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // Never create the controller just to describe it.
    const GameMain* g = rt ? rt->scene().FindObjectOfType<GameMain>() : nullptr;
    if (!g) return nullptr;
    return engine::DumpFields(*g);
}

const engine::detail::StateDumpRegistrar kRegistrar("GameMain", Dump);

}  // namespace
