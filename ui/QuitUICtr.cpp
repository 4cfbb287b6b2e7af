// QuitUICtr: the quit popup.
#include "ui/QuitUICtr.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"

BS_REGISTER_COMPONENT(QuitUICtr);

namespace {
/// The saved line while something is not saved: the stars' gold.
constexpr engine::Color kWarningColour{1.0f, 200.0f / 255.0f, 61.0f / 255.0f, 1.0f};
}  // namespace

void QuitUICtr::Init() {
    btn_Confirm = GetGo<engine::Button>("btnConfirm");
    btn_Cancle = GetGo<engine::Button>("btnCancle");
    txt_Show = GetGo<engine::Text>("txtShow");
    txt_Sub = GetGo<engine::Text>("txtSub");
    if (txt_Sub) subColour_ = txt_Sub->color();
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
    ShowSaved();
    QUIPanel::Enter();
}

void QuitUICtr::ShowSaved() {
    GameMain* game = GameMain::Instance();
    // One more try first: a disk with room again leaves nothing to warn of.
    if (game && game->HasUnsaved()) {
        game->SaveOwed();
        if (engine::PrefStore* store = engine::PlayerPrefs::store()) store->Flush();
    }
    const bool unsaved = game && game->HasUnsaved();
    const engine::PrefStore* store = engine::PlayerPrefs::store();
    const bool kept = store && store->persistent();
    QLanguageText::Bind(txt_Sub.get(), unsaved ? QLanguageKey::QuitUnsaved
                                       : kept  ? QLanguageKey::QuitSaved
                                               : QLanguageKey::QuitNotKept);
    if (txt_Sub) txt_Sub->SetColor(unsaved ? kWarningColour : subColour_);
    auto label = [](engine::Button* button) -> engine::Text* {
        engine::Transform* t = button ? button->transform().Find("Text") : nullptr;
        return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
    };
    QLanguageText::Bind(label(btn_Cancle.get()),
                        unsaved ? QLanguageKey::QuitWait : QLanguageKey::QuitCancel);
    QLanguageText::Bind(label(btn_Confirm.get()),
                        unsaved ? QLanguageKey::QuitAnyway : QLanguageKey::QuitConfirm);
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
    // "Wait": the game goes on, and on trying to save what is not saved yet.
    if (GameMain* game = GameMain::Instance(); game && game->HasUnsaved()) game->SaveOwed();
    QUISingleton::Instance()->ClosePopupPanel();
    // The window re-entered below resets its launcher, which turns input on; behind a
    // tap-to-continue overlay input must stay off until the tap.
    GiveBack();
}
