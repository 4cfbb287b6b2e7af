// RestarUICtr: the revive popup.
#include "ui/RestarUICtr.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "services/GameDataAnalysis.h"
#include "services/SDKManager.h"
#include "ui/InGameUICtr.h"
#include "ui/SettlementUICtr.h"

BS_REGISTER_COMPONENT(RestarUICtr);

namespace {
constexpr const char* kDumpName = "RestarUICtr";
}  // namespace

void RestarUICtr::Init() {
    txt_Time = GetGo<engine::Text>("txtTime");
    btn_Bg = GetGo<engine::Button>("imgBg");
    btn_WatchAd = GetGo<engine::Button>("btnWatchAd");
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });
    if (btn_WatchAd) AddEventOnBtn(btn_WatchAd.get(), [this] { OnClickWatch(); });
    QEventSingleton::Instance()->AddEvent(EventName::Reborn, this, &RestarUICtr::Reborn);

    engine::Ref<RestarUICtr> self(this);
    engine::StateDump::Register(kDumpName, [self]() -> nlohmann::json {
        nlohmann::json j = nlohmann::json::object();
        const bool open = self && self->IsOpen();
        j["open"] = open;
        if (open) j["_time"] = self->_time;
        return j;
    });
}

void RestarUICtr::End() {}

void RestarUICtr::OnDestroy() {
    engine::StateDump::Unregister(kDumpName);
}

void RestarUICtr::Enter() {
    QUIPanel::Enter();
    _time = kCountdown;
    UpdateTime();
    // Entered again while open (a popup above it closed): one countdown, started afresh.
    StopRoutine("TimeReduce");
    StartRoutine("TimeReduce", TimeReduce());
}

void RestarUICtr::Exit() {
    QUIPanel::Exit();
}

bool RestarUICtr::IsOpen() const {
    return gameObject()->activeSelf();
}

void RestarUICtr::UpdateTime() {
    if (txt_Time) txt_Time->SetText(std::to_string(_time));
}

engine::Routine RestarUICtr::TimeReduce() {
    while (_time > 0) {
        co_await engine::WaitForSeconds{1.0f};
        --_time;
        UpdateTime();
    }
    NextClick();
}

void RestarUICtr::OnClickWatch() {
    GameDataAnalysis::Instance()->OnclickBtn("复活");
    SDKManager::Instance()->GameToAndroid(kReviveProduct);
}

void RestarUICtr::Reborn() {
    // A purchase confirmed after the countdown already ended the run would revive a cleared
    // field over the settlement screen, whose stars are already paid.
    if (!IsOpen()) {
        engine::Log::Warning("复活弹窗没有打开,不能复活");
        return;
    }
    QUISingleton::Instance()->OpenPanel<InGameUICtr>(ePanelType::Window);
    GameMain::Instance()->Reborn();
}

void RestarUICtr::NextClick() {
    engine::Scene& scene = engine::Runtime::Current().scene();
    std::vector<engine::Transform*> lines = CreateCtr::Instance()->transform().children();
    for (engine::Transform* line : lines) scene.Destroy(line->gameObject());
    QUISingleton::Instance()->OpenPanel<SettlementUICtr>(ePanelType::Window);
}
