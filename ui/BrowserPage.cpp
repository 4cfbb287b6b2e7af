// BrowserPage: back presses, pause requests and the run's playing state, for the page.
#include "ui/BrowserPage.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "ui/InGameUICtr.h"
#include "ui/QuitUICtr.h"

// Turns Escape presses and the page's pause requests into clicks on the open panel's buttons, so
// the panel's own handler does the pausing or closing. A pause request goes straight to PauseRun,
// while Escape reaches it through Back when the in-game window has no popup over it. Update polls
// the same RunPlaying test and passes changes on to the platform layer.
BS_REGISTER_COMPONENT(BrowserPage);

namespace {

/// The active, interactable button named `name` under the panel object of class `panel`.
engine::Button* PanelButton(const std::string& panel, const std::string& name) {
    QUISingleton* ui = QUISingleton::Instance();
    engine::Canvas* canvas = ui->_canvas.get();
    if (!canvas) return nullptr;
    engine::Transform* root = canvas->transform().Find(panel + "(Clone)");
    if (!root) return nullptr;
    for (engine::Button* b : root->gameObject()->GetComponentsInChildren<engine::Button>())
        if (b->gameObject()->name == name && b->gameObject()->activeInHierarchy() &&
            b->IsInteractable())
            return b;
    return nullptr;
}

}  // namespace

void BrowserPage::Awake() {
    browser = engine::platform::IsBrowser();
    if (browser) engine::platform::SetPauseRequestHandler([this] { PauseRun(); });
}

void BrowserPage::OnDestroy() {
    // The handler set in Awake captures this object, so it has to go before the object does.
    if (browser) engine::platform::SetPauseRequestHandler(nullptr);
}

bool BrowserPage::RunPlaying() {
    QUISingleton* ui = QUISingleton::Instance();
    GameMain* gm = GameMain::Instance();
    // The popup list alone is not enough: InGameUICtr::ShowStopBg holds a run with no popup open,
    // by clearing isReady and setting the time scale to zero.
    return gm && ui->WindowName() == "InGameUICtr" && ui->PopupNames().empty() &&
           gm->gameState == GameState::playing && gm->isReady && engine::Time::timeScale() > 0.0f;
}

bool BrowserPage::PauseRun() {
    if (!RunPlaying()) return false;
    engine::Button* pause = PanelButton("InGameUICtr", "btnStop");
    if (!pause) return false;
    engine::Log::Info("page: the run pauses");
    // The click runs InGameUICtr::OnClickPause, which freezes time and opens the popup, so a
    // button and a page request pause alike.
    pause->OnPointerClick();
    return true;
}

bool BrowserPage::Back() {
    QUISingleton* ui = QUISingleton::Instance();
    const std::vector<std::string> popups = ui->PopupNames();
    if (!popups.empty()) {
        // Only a popup with a close button closes; the revive countdown has none and runs on.
        for (const char* name : kCloseButtons)
            if (engine::Button* close = PanelButton(popups.back(), name)) {
                close->OnPointerClick();
                return true;
            }
        // An open popup uses up the decision even when it can't be closed; the window beneath must
        // not react.
        return false;
    }
    const std::string window = ui->WindowName();
    if (window == "InGameUICtr") return PauseRun();
    if (window == "StartUICtr") {
        ui->OpenPanel<QuitUICtr>(ePanelType::Popup);
        return true;
    }
    return false;
}

void BrowserPage::Update() {
    if (!browser) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) Back();
    // Read after Escape is handled, so a pause made by that press can be reported in the same
    // frame.
    const bool playing = RunPlaying();
    if (playing != reportedPlaying_) {
        reportedPlaying_ = playing;
        engine::platform::SetRunPlaying(playing);
    }
}
