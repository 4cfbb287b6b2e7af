// RestarUICtr: the revive popup.
#include "ui/RestarUICtr.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "game/SaveKeys.h"
#include "services/GameDataAnalysis.h"
#include "services/SDKManager.h"

// Screens this one opens; the panel manager needs only their names.
class InGameUICtr;
class SettlementUICtr;

BS_REGISTER_COMPONENT(RestarUICtr);

namespace {
constexpr const char* kDumpName = "RestarUICtr";
}  // namespace

void RestarUICtr::Init() {
    txt_Time = GetGo<engine::Text>("txtTime");
    btn_Bg = GetGo<engine::Button>("imgBg");
    btn_WatchAd = GetGo<engine::Button>("btnWatchAd");
    // The offer's texts, switched between the paid offer and a free one.
    if (btn_WatchAd) {
        if (engine::Transform* t = btn_WatchAd->transform().Find("Text"))
            txt_Offer = t->gameObject()->GetComponent<engine::Text>();
        if (engine::Transform* t = btn_WatchAd->transform().Find("Sub"))
            txt_Price = t->gameObject()->GetComponent<engine::Text>();
    }
    txt_Countdown = GetGo<engine::Text>("txtCountdown");
    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { NextClick(); });
    if (btn_WatchAd) AddEventOnBtn(btn_WatchAd.get(), [this] { OnClickWatch(); });
    QEventSingleton::Instance()->AddEvent(EventName::Reborn, this, &RestarUICtr::Reborn);

    // The dump calls this back long after Init has returned, so the callback holds a reference it
    // tests before use; the countdown, the offer and the wait are reported only while the popup is
    // open.
    engine::Ref<RestarUICtr> self(this);
    engine::StateDump::Register(kDumpName, [self]() -> nlohmann::json {
        nlohmann::json j = nlohmann::json::object();
        const bool open = self && self->IsOpen();
        j["open"] = open;
        if (open) {
            j["_time"] = self->_time;
            j["free"] = GameMain::Instance()->reviveCredit > 0;
            j["waiting"] = self->WaitingForHost();
        }
        return j;
    });
}

void RestarUICtr::End() {}

void RestarUICtr::OnDestroy() {
    // The callback was registered under a fixed name, so it has to be taken out when the panel
    // goes.
    engine::StateDump::Unregister(kDumpName);
}

void RestarUICtr::Enter() {
    QUIPanel::Enter();
    // Set before UpdateTime and TimeReduce, which both read it: a countdown that ran out left 0
    // here, and the new one would decline at once.
    _time = kCountdown;
    UpdateTime();
    ShowOffer();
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

// A missing bridge counts as not waiting, so the countdown then simply runs on.
bool RestarUICtr::WaitingForHost() const {
    SDKManager* bridge = SDKManager::Instance();
    return bridge && bridge->IsAsking(kReviveProduct);
}

// One credit is enough to make the offer free. Without a credit the second line shows the
// product's price; if the product is not found, that line keeps what it showed before.
void RestarUICtr::ShowOffer() {
    const bool free = GameMain::Instance()->reviveCredit > 0;
    QLanguageText::Bind(txt_Offer.get(),
                        free ? QLanguageKey::ReviveFree : QLanguageKey::ReviveButton);
    const SDKProduct* product = SDKManager::FindProduct(kReviveProduct);
    if (free)
        QLanguageText::Bind(txt_Price.get(), QLanguageKey::RevivePaid);
    else if (product)
        QLanguageText::BindPrice(txt_Price.get(), product->price);
}

void RestarUICtr::ShowWaiting(bool waiting) {
    QLanguageText::Bind(txt_Countdown.get(),
                        waiting ? QLanguageKey::ReviveWaiting : QLanguageKey::ReviveCountdown);
}

// Waits first and counts afterwards, so 7 stays up for a full second. The host is checked before
// the step down: a request pending while _time is 1 holds the number at 1 instead of letting it
// reach 0 and decline the revive.
engine::Routine RestarUICtr::TimeReduce() {
    while (_time > 0) {
        co_await engine::WaitForSeconds{1.0f};
        // While the host is asked for the revive the countdown holds: a payment made as it
        // runs out still finds the run waiting for it.
        if (WaitingForHost()) {
            engine::Log::Info("等待复活的支付结果，倒计时暂停");
            ShowWaiting(true);
            while (WaitingForHost()) co_await engine::NextFrame{};
            ShowWaiting(false);
            engine::Log::Info("支付结果已到，倒计时继续");
            // The second that led into the hold is not counted: held at 3, the loop waits another
            // full second after the answer before it shows 2.
            continue;
        }
        --_time;
        UpdateTime();
    }
    NextClick();
}

void RestarUICtr::OnClickWatch() {
    GameDataAnalysis::Instance()->OnclickBtn("复活");
    // A credit in hand is spent at once, with no request. Otherwise the request only starts below,
    // and the revive comes later through the event Reborn.
    if (GameMain::Instance()->reviveCredit > 0) {
        engine::Log::Info("使用已支付的复活");
        Revive();
        return;
    }
    SDKManager::Instance()->GameToAndroid(kReviveProduct);
}

void RestarUICtr::Reborn() {
    // The bridge has stored the paid revive as a credit. A popup that closed meanwhile (the
    // countdown ran out, the player declined) keeps it for the next failure, free.
    if (!IsOpen()) {
        engine::Log::Warning("复活弹窗已关闭：已支付的复活留到下次免费使用");
        return;
    }
    Revive();
}

void RestarUICtr::Revive() {
    GameMain* gm = GameMain::Instance();
    // Both the button and the event lead here, so the credit is tested again before it is spent: 2
    // credits become 1 and the run goes on, while at 0 nothing changes.
    if (gm->reviveCredit <= 0) {
        engine::Log::Warning("没有可用的复活");
        return;
    }
    gm->reviveCredit -= 1;
    if (!engine::PlayerPrefs::Transaction(
            [&] { engine::PlayerPrefs::SetInt(SaveKeys::ReviveCredit, gm->reviveCredit); }))
        engine::Log::Error("复活次数没有存下");
    engine::Log::Info("复活，剩余已支付的复活：" + std::to_string(gm->reviveCredit));
    // The display is opened before the run is revived: entering it resets the launcher, which
    // turns input on, and that must not undo the freeze behind the tap-to-continue overlay.
    QUISingleton::Instance()->OpenPanel<InGameUICtr>(ePanelType::Window);
    gm->Reborn();
}

void RestarUICtr::NextClick() {
    engine::Scene& scene = engine::Runtime::Current().scene();
    // The children are copied into a list of their own, so destroying lines cannot disturb the
    // loop.
    std::vector<engine::Transform*> lines = CreateCtr::Instance()->transform().children();
    for (engine::Transform* line : lines) scene.Destroy(line->gameObject());
    QUISingleton::Instance()->OpenPanel<SettlementUICtr>(ePanelType::Window);
}
