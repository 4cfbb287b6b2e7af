// A store test scene: the UI test scene (camera, canvas, input) with a real preference store
// in a temporary directory, a fresh event bus with recording handlers, the game controller,
// and the store bridge started against the desktop host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/Singleton.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "services/SDKManager.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/ui/UITestScene.h"

namespace storetest {

/// Lines of `level` that contain `fragment`.
inline int CountWith(const engine::LogCapture& log, engine::LogLevel level,
                     std::string_view fragment) {
    int n = 0;
    for (const engine::LogRecord& r : log.records())
        n += r.level == level && r.message.find(fragment) != std::string::npos;
    return n;
}

/// Records the bridge's events in the order they were raised.
struct EventRecorder {
    std::vector<std::string> raised;
    void UpdateCoinShow() { raised.push_back(EventName::UpdateCoinShow); }
    void Reborn() { raised.push_back(EventName::Reborn); }
    void ShowBtnState() { raised.push_back(EventName::ShowBtnState); }
    void ShowDoubleBtnState() { raised.push_back(EventName::ShowDoubleBtnState); }

    void Subscribe() {
        QEventSingleton* bus = QEventSingleton::Instance();
        bus->AddEvent(EventName::UpdateCoinShow, this, &EventRecorder::UpdateCoinShow);
        bus->AddEvent(EventName::Reborn, this, &EventRecorder::Reborn);
        bus->AddEvent(EventName::ShowBtnState, this, &EventRecorder::ShowBtnState);
        bus->AddEvent(EventName::ShowDoubleBtnState, this, &EventRecorder::ShowDoubleBtnState);
    }
};

struct StoreScene : uitest::UIScene {
    prefs_test::TempDir dir;
    std::unique_ptr<engine::PrefStore> store;
    EventRecorder events;
    SDKManager* bridge = nullptr;

    /// `startBridge`: run one frame so that the bridge takes the host activity.
    explicit StoreScene(bool startBridge = true) {
        ResetSingletonsForTests();
        store = std::make_unique<engine::PrefStore>(dir.path());
        engine::PlayerPrefs::SetStore(store.get());
        QEventSingleton::Instance()->Init();
        events.Subscribe();
        // The game reads the record before anything can be bought.
        GameMain::Instance()->SetData();
        if (startBridge) {
            bridge = rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
            rt.Advance(1);
        }
    }
    ~StoreScene() { engine::PlayerPrefs::SetStore(nullptr); }

    engine::HostModule& host() { return engine::HostModule::Of(rt); }
    engine::DesktopHost& desktop() { return *host().desktop(); }
    GameMain* game() { return GameMain::Instance(); }
};

}  // namespace storetest
