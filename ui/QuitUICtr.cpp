// QuitUICtr: the quit popup.
#include "ui/QuitUICtr.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"

BS_REGISTER_COMPONENT(QuitUICtr);

void QuitUICtr::Init() {
    btn_Confirm = GetGo<engine::Button>("btnConfirm");
    btn_Cancle = GetGo<engine::Button>("btnCancle");
    txt_Show = GetGo<engine::Text>("txtShow");
    if (btn_Confirm) AddEventOnBtn(btn_Confirm.get(), [this] { OnClickConfirm(); });
    if (btn_Cancle) AddEventOnBtn(btn_Cancle.get(), [this] { OnClickNext(); });
    // The card's corner close goes back, like the cancel button.
    if (auto* close = GetGo<engine::Button>("btnClose"))
        AddEventOnBtn(close, [this] { OnClickNext(); });
}

void QuitUICtr::End() {}

void QuitUICtr::Enter() {
    GameMain* game = GameMain::Instance();
    // Record only on the opening: a second back press re-enters an open popup, whose game is
    // already stopped by this popup itself.
    if (!_open) {
        _foundTimeScale = engine::Time::timeScale();
        _foundReady = game ? game->isReady : true;
        _open = true;
    }
    if (game) game->isReady = false;
    engine::Time::SetTimeScale(0.0f);
    engine::Log::Info("quitUI In");
    if (txt_Show) {
        transparentColor = txt_Show->color();
        transparentColor.a = 0.0f;
        QLanguageText::Bind(txt_Show.get(), QLanguageKey::QuitAgain);  // "Click again to quit app"
        txt_Show->SetColor(transparentColor);
    }
    QUIPanel::Enter();
}

void QuitUICtr::Exit() {
    QUIPanel::Exit();
    if (!_open) return;
    _open = false;
    // A popup or overlay below that had stopped the game keeps it stopped; only a game that
    // was running when the popup opened runs again.
    GiveBack();
}

void QuitUICtr::GiveBack() const {
    engine::Time::SetTimeScale(_foundTimeScale);
    if (GameMain* game = GameMain::Instance()) game->isReady = _foundReady;
}

void QuitUICtr::OnClickConfirm() {
    if (GameMain* game = GameMain::Instance()) game->Save();
    engine::Runtime::Current().Quit();
}

void QuitUICtr::OnClickNext() {
    QUISingleton::Instance()->ClosePopupPanel();
    // The window re-entered below resets its launcher, which turns input on; behind a
    // tap-to-continue overlay input must stay off until the tap.
    GiveBack();
}
