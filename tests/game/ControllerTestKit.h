// Test support for the game controller: a headless game scene built in code (camera of
// size 8 at aspect 9:16, root canvas, walls, background, line generator with plain block
// templates, the controller and the start-up object) over a store in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../prefs/PrefsTestSupport.h"
#include "app/AppSingleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIHitTest.h"
#include "framework/Singleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "ui/InGameUICtr.h"

namespace controller_test {

/// Seeds the store with a returning player's record (the first launch is behind them).
inline void SeedRecord(int stars, int countLevel, int fireLevel, int speedLevel) {
    engine::PlayerPrefs::SetInt("第一次打开游戏", 0);
    engine::PlayerPrefs::SetInt("playerStar", stars);
    engine::PlayerPrefs::SetInt("ballCountLevel", countLevel);
    engine::PlayerPrefs::SetInt("firepowerLevel", fireLevel);
    engine::PlayerPrefs::SetInt("ballSpeedLevel", speedLevel);
}

/// The store lives in its own directory (or in `dataDir` when one is given); the runtime is
/// made current on construction.
class ControllerWorld {
public:
    explicit ControllerWorld(const std::string& dataDir = {})
        : store_(dataDir.empty() ? dir_.path() : dataDir), savedHost_(QUISingleton::routineHost) {
        engine::PlayerPrefs::SetStore(&store_);
        // With no time host the day is never known, so start-up opens no sign-in popup. The
        // zeros are what older saves hold for a sign-in made under an unknown time (they name
        // no day). Tests of the sign-in itself overwrite the key.
        engine::PlayerPrefs::SetString("上次签到时间", "0|0|0|0|0|0");
        // The screens in Chinese, whatever the machine's language: a player's saved choice.
        // Tests of the language choice itself overwrite or delete the key.
        engine::PlayerPrefs::SetInt("_keyLanguageType", 1);
        ResetSingletonsForTests();
    }
    ~ControllerWorld() {
        // Lines go while the scene is whole: their destroy callback asks for the controller.
        if (creator && creator->IsAlive()) {
            std::vector<engine::Transform*> lines = creator->transform().children();
            for (engine::Transform* t : lines) rt.scene().DestroyImmediate(t->gameObject());
        }
        QUISingleton::routineHost = savedHost_;
        AppSingleton::autoStart = false;
        ResetSingletonsForTests();
        engine::PlayerPrefs::SetStore(nullptr);
    }

    /// Presses on one frame and releases on the next at the centre of the named widget.
    /// False when no active widget of that name is on screen.
    bool Tap(const std::string& name) {
        engine::Vector2 px;
        if (!engine::UIHitTest::FindWidgetCentre(name, px)) return false;
        engine::Input::InjectPointerDown(px);
        rt.Advance(1);
        engine::Input::InjectPointerUp(px);
        rt.Advance(1);
        return true;
    }

    /// Builds the scene; the game stays at the start menu until StartRun.
    void Build(int frames = 14) {
        rt.AddModule<engine::PhysicsModule>();
        rt.AddModule<engine::InputModule>();
        engine::Scene& s = rt.scene();
        engine::GameObject* cam = s.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = 8.0f;
        camera->SetAspect(9.0f / 16.0f);
        engine::GameObject* canvas = s.CreateObject("Canvas");
        canvas->transform().MakeRect();
        canvas->AddComponent<engine::Canvas>();

        game = s.CreateObject("GameMain")->AddComponent<GameMain>();
        game->KValue = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.1f};
        game->leftWall = Wall("LeftWall");
        game->rightWall = Wall("RightWall");
        game->topWall = Wall("TopWall");
        game->bottomWall = Wall("BottomWall");
        game->background = s.CreateObject("Background");

        creator = s.CreateObject("CreateCtr")->AddComponent<CreateCtr>();
        for (const char* name : {"Cube", "Circle", "Hexagon"}) {
            templates_.push_back(std::make_unique<engine::GameObject>(name));
            engine::GameObject* t = templates_.back().get();
            t->tag = "Block";
            Block* b = t->AddComponent<Block>();
            creator->blockTemplates.push_back(b);
        }
        s.CreateObject("AppSingleton")->AddComponent<AppSingleton>();
        // One template per frame: eleven frames and a margin bring up the start menu.
        rt.Advance(frames);
    }

    /// What the start menu's start does: prepare, show the in-game display, start.
    void StartRun() {
        game->SetGame();
        QUISingleton::Instance()->OpenPanel<InGameUICtr>(ePanelType::Window);
        game->StartGame();
    }

    /// Live line containers, in creation order.
    std::vector<engine::Transform*> Lines() const { return creator->transform().children(); }

    prefs_test::TempDir dir_;
    engine::PrefStore store_;
    engine::Runtime rt;
    GameMain* game = nullptr;
    CreateCtr* creator = nullptr;

private:
    engine::BoxCollider2D* Wall(const char* name) {
        return rt.scene().CreateObject(name)->AddComponent<engine::BoxCollider2D>();
    }
    std::vector<std::unique_ptr<engine::GameObject>> templates_;
    /// Start-up moves the panel manager's routine host onto the controller; put it back.
    std::function<engine::Component*()> savedHost_;
};

}  // namespace controller_test
