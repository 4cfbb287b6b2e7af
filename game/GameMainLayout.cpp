// GameMain: the playfield layout (screen rectangle, the field's top below the top bar, walls,
// bottom limit) and the break effect of blocks.
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldClip.h"
#include "game/CameraCtr.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"

namespace {

std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

/// Places a wall's object and sizes its box.
void PlaceWall(engine::BoxCollider2D* wall, const char* name, engine::Vector2 position,
               engine::Vector2 size) {
    if (!wall) {
        engine::Log::Warning(std::string("没有设置墙：") + name);
        return;
    }
    wall->transform().SetPosition(position);
    wall->SetSize(size);
}

}  // namespace

void GameMain::SetUpScreen() {
    screenRect = CameraCtr::GetScreenRect();
    engine::Log::Info("screenRect: (x:" + Text(screenRect.x) + ", y:" + Text(screenRect.y) +
                      ", width:" + Text(screenRect.width) + ", height:" + Text(screenRect.height) +
                      ")");
}

void GameMain::SetUpLevelBounds() {
    engine::Log::Info("stepX " + Text(stepX));
    const float otherArea2 = 1.0f;
    bottomLimit = engine::Vector3(0.0f, screenRect.yMin() + otherArea2, 0.0f);
    engine::Log::Info("otherArea2 " + Text(otherArea2));
    engine::Log::Info("bottomLimit (" + Text(bottomLimit.x) + ", " + Text(bottomLimit.y) + ", " +
                      Text(bottomLimit.z) + ")");
    engine::Log::Info("screenRect.yMax " + Text(screenRect.yMax()));

    // The playfield starts below the top bar (the canvas is 1080 units across the view's
    // width): the top wall's lower face is the bar's lower edge, so balls never go under the
    // bar, and the lines are drawn only below it: a new line slides in from under the edge.
    fieldTop = screenRect.yMax() - kTopBarUnits * screenRect.width / 1080.0f;
    engine::Log::Info("fieldTop " + Text(fieldTop));
    if (CreateCtr* lines = CreateCtr::Instance()) {
        engine::GameObject* go = lines->gameObject();
        engine::WorldClip* clip = go->GetComponent<engine::WorldClip>();
        if (!clip) clip = go->AddComponent<engine::WorldClip>();
        clip->top = fieldTop;
    }

    const engine::Vector2 horizontal{screenRect.width + 1.0f, 0.5f};
    const engine::Vector2 vertical{0.5f, screenRect.height + 1.0f};
    PlaceWall(topWall.get(), "topWall", {0.0f, fieldTop + horizontal.y * 0.5f}, horizontal);
    PlaceWall(bottomWall.get(), "bottomWall", {0.0f, screenRect.yMin() + 1.0f - 0.45f}, horizontal);
    PlaceWall(leftWall.get(), "leftWall", {screenRect.xMin() - 0.25f, 0.0f}, vertical);
    PlaceWall(rightWall.get(), "rightWall", {screenRect.xMax() + 0.25f, 0.0f}, vertical);
    // A z scale of 0 is what the background keeps; the runtime is 2D and ignores it.
    if (engine::GameObject* bg = background.get()) {
        bg->transform().SetLocalScale({1.0f, 1.0f});
    } else {
        engine::Log::Warning("没有设置背景");
    }
}

void GameMain::OnDestroyEffect(const engine::GameObject* Ego, const engine::Transform* tf,
                               int serial, const std::vector<engine::Color>& colors) {
    if (!Ego || !tf) {
        engine::Log::Warning("没有破碎特效");
        return;
    }
    engine::Scene& scene = engine::Runtime::Current().scene();
    engine::GameObject* effect = scene.Instantiate(Ego, nullptr);
    if (!effect) return;
    effect->transform().SetPosition(tf->position());
    effect->transform().SetRotation(0.0f);
    if (serial != 3 && !colors.empty()) {
        engine::SeededRandom rng = engine::SeededRandom::FromNewGuid();
        const engine::Color tint = rng.Next(1, 3) == 1 ? colors.front() : colors.back();
        auto* particles = effect->GetComponent<engine::ParticleSystem>();
        if (!particles) particles = effect->GetComponentInChildren<engine::ParticleSystem>(true);
        if (particles) particles->startColor = tint;
    }
    scene.Destroy(effect, 1.5f);
}
