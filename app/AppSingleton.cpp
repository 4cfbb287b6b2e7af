// AppSingleton: the start-up sequence of the game scene, the composition root: it wires the
// layers together (the network clock into the game controller, the popups the controller asks
// for into the screens).
#include "app/AppSingleton.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Notices.h"
#include "framework/QEventSingleton.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/data/QLanguageKey.h"
#include "framework/data/QLanguageSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "framework/storage/QSaveSingleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "game/SetColor.h"
#include "services/GameDataAnalysis.h"
#include "services/NetTime.h"
#include "ui/GamePopups.h"
#include "ui/SignInUICtr.h"
#include "ui/StartUICtr.h"

BS_REGISTER_COMPONENT(AppSingleton);

void AppSingleton::Awake() {
    // The texts first: every panel shows them from its creation on.
    const engine::App* app = engine::App::Current();
    QLanguageSingleton::Instance()->Init(app ? app->settings().language : std::string());
    // The engine's notices (storage trouble) say their words in the player's language.
    engine::NoticeModule::Of(engine::Runtime::Current())
        .SetWordsSource([](const engine::NoticeText& raised) {
            QLanguageSingleton* lang = QLanguageSingleton::Instance();
            const std::string title = QLanguageKey::NoticeTitle(raised.key);
            if (raised.key.empty() || !lang->Current() || !lang->HasText(title)) return raised;
            return engine::NoticeText{lang->GetText(title), "",
                                      lang->GetText(QLanguageKey::NoticeBody(raised.key)),
                                      raised.key};
        });
    // The game controller judges the day by the network clock, which lies above it.
    GameMain::judgeFirstSignInThisDay = [] {
        NetTime* net = NetTime::Instance();
        return net->JudgeIsFirstThisDay(net->lastSignInTime);
    };
    GameMain::judgeFirstPlayThisDay = [] {
        NetTime* net = NetTime::Instance();
        return net->JudgeIsFirstThisDay(net->lastLoadTime);
    };
    NetTime::Instance()->Init();
    // The panel manager has no scene object of its own; its loading routine runs on the
    // game controller's.
    QUISingleton::routineHost = [] {
        return static_cast<engine::Component*>(GameMain::Instance());
    };
    QUISingleton::Instance()->Init();
    // After the panel manager: no panel exists yet, and panels subscribe in their own Init.
    QEventSingleton::Instance()->Init();
    // The popups the game controller asks for (it never opens a screen itself).
    GamePopups::Subscribe();
    QPoolSingleton::Instance()->Init();
    QSaveSingleton::Instance()->LoadLocalData();
    StartRoutine("OpenMnenue", OpenMnenue());
}

engine::Routine AppSingleton::OpenMnenue() {
    while (!QUISingleton::Instance()->isLoadFinish) co_await engine::NextFrame{};
    GameMain* game = GameMain::Instance();
    game->Init();
    GameDataAnalysis::Instance()->pageBegin("开始界面");
    QUISingleton::Instance()->OpenPanel<StartUICtr>(ePanelType::Window);
    QAudioSingleton::Instance()->Init();
    game->MusicAndSoundController();
    // The background loop, under the effects; with the music switched off the player keeps
    // it until the switch goes on (in the browser it is heard from the first touch).
    QAudioSingleton::Instance()->PlayerMusicAudio(AudioName::Music, kMusicVolume);
    SetColor::Instance()->ReadTextInfo();
    CreateCtr::Instance()->Init();
    const engine::App* app = engine::App::Current();
    const bool autostart = autoStart || (app && app->settings().autostart);
    Invoke("SignIn", 0.5f, [this, autostart] {
        signInCheckDue_ = true;
        TrySignInCheck();
        // An automatic start presses start once start-up is over, as a player would: opening
        // the in-game display as the window closes a sign-in popup that the check opened.
        if (autostart) AutoStartRun();
    });
}

void AppSingleton::Update() {
    if (signInCheckDue_) TrySignInCheck();
}

void AppSingleton::TrySignInCheck() {
    // The popup opens over the start menu only: a player who has already left it (a run,
    // another screen, a popup over the menu) meets the check when the menu is back.
    QUISingleton* ui = QUISingleton::Instance();
    if (ui->WindowName() != "StartUICtr" || !ui->PopupNames().empty()) return;
    signInCheckDue_ = false;
    SignIn();
}

void AppSingleton::SignIn() {
    NetTime* net = NetTime::Instance();
    GameMain* game = GameMain::Instance();
    engine::Log::Info(net->isConnectNet ? "True" : "False");
    engine::Log::Info(game->IsFirstSignInThisDay() ? "True" : "False");
    if (net->isConnectNet && game->IsFirstSignInThisDay())
        QUISingleton::Instance()->OpenPanel<SignInUICtr>(ePanelType::Popup);
}

void AppSingleton::AutoStartRun() {
    if (StartUICtr* menu = QUISingleton::Instance()->TryGetUI<StartUICtr>()) menu->StartGame();
}
