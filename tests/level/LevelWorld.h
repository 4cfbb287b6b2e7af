// Test support for the playfield: a runtime with physics, a game controller laid out for a
// 9:16 screen (rectangle (-4.5, -8, 9, 16)), the line generator with the shipped block
// templates, and a recorder of the bus events the blocks raise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/res/Resources.h"
#include "framework/QEventSingleton.h"
#include "framework/Singleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "game/SetColor.h"

namespace level_test {

/// Counts the events a line or block raises.
struct EventRecorder {
    std::map<std::string, int> counts;
    std::vector<float> breathValues;
    void CoinsNumShow() { ++counts["CoinsNumShow"]; }
    void UpdateBallCount() { ++counts["UpdateBallCount"]; }
    void BeforeDead() { ++counts["BeforeDead"]; }
    void StopDeadBreath() { ++counts["StopDeadBreath"]; }
    void ShowBreath(float v) {
        ++counts["ShowBreath"];
        breathValues.push_back(v);
    }
    void Listen() {
        auto* bus = QEventSingleton::Instance();
        bus->AddEvent(EventName::CoinsNumShow, this, &EventRecorder::CoinsNumShow);
        bus->AddEvent(EventName::UpdateBallCount, this, &EventRecorder::UpdateBallCount);
        bus->AddEvent(EventName::BeforeDead, this, &EventRecorder::BeforeDead);
        bus->AddEvent(EventName::StopDeadBreath, this, &EventRecorder::StopDeadBreath);
        bus->AddEvent(EventName::ShowBreath, this, &EventRecorder::ShowBreath);
    }
    int operator[](const std::string& name) const {
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
};

struct LevelWorld {
    engine::Runtime rt;
    GameMain* gm = nullptr;
    CreateCtr* creator = nullptr;
    EventRecorder events;

    static constexpr float kStepX = 9.0f / 7.0f - 0.12f;
    static constexpr float kPitch = 9.0f / 7.0f;
    /// The playfield's top on a 9:16 view: the top bar's lower edge, 160 of 1080 units down.
    static constexpr float kFieldTop = 8.0f - 160.0f * 9.0f / 1080.0f;

    explicit LevelWorld(uint64_t seed = 1) {
        ResetSingletonsForTests();
        engine::Random::Seed(seed);
        rt.AddModule<engine::PhysicsModule>().validateEveryStep = true;
        QEventSingleton::Instance()->Init();
        events.Listen();
        gm = rt.scene().CreateObject("GameMain")->AddComponent<GameMain>();
        gm->screenRect = {-4.5f, -8.0f, 9.0f, 16.0f};
        gm->fieldTop = kFieldTop;
        gm->stepX = kStepX;
        gm->startX = 0.06f;
        gm->bottomLimit = {0.0f, -7.0f, 0.0f};
        gm->KValue = {0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.1f, 0.8f};
        // A first run: 4 balls, firepower 1, speed level 1 (NumCount 55 in wave 1).
        gm->maxShootBallCount = 4;
        gm->firepower = 1;
        gm->firepowerLevel = 1;
        gm->ballSpeedLevel = 1;
        gm->GameStart = true;
        gm->isCreateGrid = true;
        gm->blockSetSpeed = 0.3f;
        gm->LineNum = 0;
        gm->currentWave = 1;
        creator = rt.scene().CreateObject("CreateCtr")->AddComponent<CreateCtr>();
        for (const char* path :
             {"Prefabs/Blocks/Cube", "Prefabs/Blocks/Circle", "Prefabs/Blocks/Hexagon"})
            creator->blockTemplates.push_back(
                engine::Resources::LoadPrefab(path)->GetComponent<Block>());
        creator->stepX = kStepX;
        creator->blockColors = SetColor::DefaultColors(0);
    }
    ~LevelWorld() { ResetSingletonsForTests(); }

    /// The live line containers, by name.
    engine::GameObject* Line(int serial) const {
        auto it = creator->gridDic.find(serial);
        return it == creator->gridDic.end() ? nullptr : it->second.get();
    }
    static std::vector<Block*> BlocksOf(engine::GameObject* line) {
        std::vector<Block*> out;
        for (engine::Transform* t : line->transform().children())
            if (Block* b = t->gameObject()->GetComponent<Block>()) out.push_back(b);
        return out;
    }
    /// Column of a block from its local x in its container.
    static int ColumnOf(const Block* b) {
        return static_cast<int>(std::lround((b->transform().localPosition().x - 0.06f) / kPitch));
    }
};

}  // namespace level_test
