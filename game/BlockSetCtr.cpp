// BlockSetCtr: descent of a line container in every physics step, its removal once empty,
// and the danger warning near the bottom.
#include "game/BlockSetCtr.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"

BS_REGISTER_COMPONENT(BlockSetCtr);

namespace {
/// The scene's component of type T without creating one: also safe while the scene is
/// being torn down, when the singletons may be gone already.
template <class T>
T* FindExisting(const engine::GameObject* go) {
    engine::Scene* scene = go ? go->scene() : nullptr;
    return scene ? scene->FindObjectOfType<T>(true) : nullptr;
}
}  // namespace

bool BlockSetCtr::IsInDanger() const {
    const GameMain* gm = FindExisting<GameMain>(gameObject());
    if (!gm) return false;
    return transform().position().y <= gm->bottomLimit.y + 3.0f * gm->stepX;
}

void BlockSetCtr::FixedUpdate() {
    GameMain* gm = GameMain::Instance();
    engine::Transform& t = transform();
    // Each block is a kinematic body: the physics step sweeps it along this move, so balls
    // meet a moving surface rather than a block appearing on top of them.
    t.SetPosition(t.position() +
                  engine::Vector2{0.0f, -engine::Time::deltaTime() * gm->blockSetSpeed});
    if (t.childCount() == 0 && !gameObject()->isPendingDestroy())
        gameObject()->scene()->Destroy(gameObject());
    if (IsInDanger()) QEventSingleton::Instance()->RunEvent(EventName::BeforeDead);
}

void BlockSetCtr::OnDestroy() {
    if (IsInDanger()) {
        engine::Log::Info("des");
        QEventSingleton::Instance()->RunEvent(EventName::StopDeadBreath);
    }
    CreateCtr* creator = FindExisting<CreateCtr>(gameObject());
    if (!creator) return;
    const std::string& name = gameObject()->name;
    int serial = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), serial);
    if (ec != std::errc() || end != name.data() + name.size()) return;
    // A newer container may hold the number already; only this container's own entry goes.
    auto it = creator->gridDic.find(serial);
    if (it != creator->gridDic.end() && (!it->second || it->second.get() == gameObject()))
        creator->gridDic.erase(it);
}
