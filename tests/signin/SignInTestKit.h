// Test support for the sign-in, shop and reward display: the controller's game scene at the
// start menu, with the store bridge started against the desktop host and a time host on
// 127.0.0.1 answering a fixed date, taps through the real input path, and readers for the
// saved red-point list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/UIHitTest.h"
#include "framework/storage/StateStorage.h"
#include "game/SaveKeys.h"
#include "services/NetTime.h"
#include "services/SDKManager.h"
#include "tests/game/ControllerTestKit.h"
#include "tests/services/TimeServerKit.h"

namespace signintest {

/// The time host, as a base so that it outlives the runtime's connections to it.
struct TimeHost {
    explicit TimeHost(const char* body) : time(body) {}
    services_test::TimeServer time;
};

class MenuWorld : public TimeHost, public controller_test::ControllerWorld {
public:
    /// The date the time host answers.
    static constexpr const char* kToday = "2019-03-07 14:05:09";

    /// `timeBody`: what the time host answers (a date, or garbage for a time never known).
    explicit MenuWorld(const char* timeBody = kToday) : TimeHost(timeBody) {
        // A player who has never signed in (the base world marks today's sign-in as done).
        engine::PlayerPrefs::DeleteKey(SaveKeys::LastSignInTime);
        // The bridge takes the host activity on its first frame, inside Build.
        rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
        NetTime::Instance()->timeURL = time.host();
        Build(1);  // start-up's first step has asked for the time: the day is known next
        EXPECT_TRUE(services_test::SettleRequests(rt));
        rt.Advance(13);
        ui = QUISingleton::Instance();
        // Past start-up's own sign-in check (0.5 s in), which may open the sign-in popup
        // when the time request has ended; each test opens what it needs itself.
        rt.Advance(40);
        while (!ui->PopupNames().empty()) ui->ClosePopupPanel();
    }

    /// Taps the popup's dimmed background above its card.
    bool TapBackground() {
        engine::Vector2 px;
        if (!engine::UIHitTest::FindWidgetCentre("imgBg", px)) return false;
        px.y *= 0.05f;
        engine::Input::InjectPointerDown(px);
        rt.Advance(1);
        engine::Input::InjectPointerUp(px);
        rt.Advance(1);
        return true;
    }

    /// The red-point list as saved.
    static std::vector<std::string> SavedPoints() {
        return StateStorage::LoadData<std::vector<std::string>>(SaveKeys::PointList)
            .value_or(std::vector<std::string>{});
    }
    static bool Saved(const std::string& entry) {
        std::vector<std::string> p = SavedPoints();
        return std::find(p.begin(), p.end(), entry) != p.end();
    }

    /// Lets the time requests in flight answer, the routines see them and the screens show
    /// them (a frame's updates run before its routines).
    void SettleTime() {
        EXPECT_TRUE(services_test::SettleRequests(rt));
        rt.Advance(2);
    }

    QUISingleton* ui = nullptr;
};

}  // namespace signintest
