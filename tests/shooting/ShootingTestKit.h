// A small playfield for the launcher, ball and preview tests: a runtime with physics and
// input, a 9 x 16 camera view, the game controller's run values, the line generator, the ball
// container, and helpers for walls, blocks and a launcher built from the shipped templates.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/res/Resources.h"
#include "engine/tween/TweenModule.h"
#include "framework/QEventSingleton.h"
#include "framework/Singleton.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "shooting/BallCtr.h"
#include "shooting/BatteryCtr.h"

namespace shootingtest {

inline constexpr float kStepX = 9.0f / 7.0f - 0.12f;

class Field {
public:
    Field() {
        ResetSingletonsForTests();
        rt.AddModule<engine::InputModule>();
        // Debug builds check the module's records after every step.
        rt.AddModule<engine::PhysicsModule>().validateEveryStep = true;
        // As the app does: a module made on first use inside a frame would be added while the
        // runtime walks its modules.
        engine::TweenModule::Of(rt);
        engine::Screen::SetSize(540, 960);
        engine::GameObject* cam = rt.scene().CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = 8.0f;
        camera->SetAspect(0.5625f);
        QEventSingleton::Instance()->Init();
        QPoolSingleton::Instance()->Init();
        QAudioSingleton::Instance()->Init();
        gm = GameMain::Instance();
        gm->stepX = kStepX;
        gm->ballSpeed = 12.5f;
        gm->firepower = 1;
        gm->maxShootBallCount = 4;
        gm->isCreateBall = true;
        gm->isReady = true;
        lines = CreateCtr::Instance();
        ballTf = rt.scene().CreateObject("BallTf");
        ballTf->tag = "BallTf";
    }
    ~Field() { ResetSingletonsForTests(); }

    /// A launcher (tag "SendPos") at `pos` with its muzzle 0.5 above, built like the panel's:
    /// the shipped ball and preview templates, fields set before it wakes.
    BatteryCtr* MakeLauncher(engine::Vector2 pos = {0.0f, -6.5f}) {
        engine::GameObject* go = rt.scene().CreateObject("Send");
        go->tag = "SendPos";
        go->SetActive(false);
        go->transform().SetPosition(pos);
        engine::GameObject* muzzle = rt.scene().CreateObject("SendBallPos", &go->transform());
        muzzle->transform().SetLocalPosition({0.0f, 0.5f});
        auto* bat = go->AddComponent<BatteryCtr>();
        bat->ballTemplate = engine::Resources::LoadPrefab("Prefabs/Ball");
        bat->arrowTemplate = engine::Resources::LoadPrefab("Prefabs/ArrowLine");
        bat->sendBallPos = muzzle;
        go->SetActive(true);
        return bat;
    }

    /// A static box centred at `centre` of `size`, on `layer`, tagged `tag`.
    engine::GameObject* MakeBox(const std::string& name, engine::Vector2 centre,
                                engine::Vector2 size, const std::string& tag = "Untagged",
                                int layer = 11) {
        engine::GameObject* go = rt.scene().CreateObject(name);
        go->tag = tag;
        go->layer = layer;
        go->transform().SetPosition(centre);
        go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return go;
    }

    /// The walls of a 9 x 16 view, as the layout places them.
    void MakeWalls() {
        MakeBox("Top", {0, 7.4f}, {10, 0.5f});
        MakeBox("Bottom", {0, -7.45f}, {10, 0.5f});
        MakeBox("Left", {-4.75f, 0}, {0.5f, 17});
        MakeBox("Right", {4.75f, 0}, {0.5f, 17});
    }

    /// A common block (tag "Block") of edge stepX holding `count` of a line worth `sum`.
    /// Without `collider` balls only meet it through direct OnCollisionEnter calls.
    Block* MakeBlock(engine::Vector2 centre, int count, int sum = 100,
                     const std::string& tag = "Block", bool collider = false) {
        engine::GameObject* go = rt.scene().CreateObject("Block");
        go->tag = tag;
        go->layer = 11;
        go->transform().SetPosition(centre);
        go->transform().SetLocalScale({kStepX, kStepX});
        if (collider) go->AddComponent<engine::BoxCollider2D>();
        auto* b = go->AddComponent<Block>();
        b->_count = count;
        b->SumBlockValue = sum;
        b->_st = SpecialType::none;
        return b;
    }

    /// A ball straight from the shipped template, awake at `pos` with `velocity`.
    BallCtr* MakeBall(engine::Vector2 pos, engine::Vector2 velocity) {
        engine::GameObject* go = rt.scene().Instantiate(
            engine::Resources::LoadPrefab("Prefabs/Ball"), &ballTf->transform());
        go->transform().SetPosition(pos);
        go->GetComponent<engine::Rigidbody2D>()->SetVelocity(velocity);
        auto* ball = go->GetComponent<BallCtr>();
        ball->EnsureStarted();
        return ball;
    }

    /// Window pixels of a world point.
    engine::Vector2 Px(engine::Vector2 world) const { return camera->WorldToScreenPoint(world); }

    engine::Runtime rt;
    engine::Camera* camera = nullptr;
    GameMain* gm = nullptr;
    CreateCtr* lines = nullptr;
    engine::GameObject* ballTf = nullptr;
};

}  // namespace shootingtest
