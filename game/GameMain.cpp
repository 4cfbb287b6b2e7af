// GameMain: configuration and the run lifecycle (start-up, saving, runs, failure, restart,
// revive, the line trigger, the back key and the sound switches).
#include "game/GameMain.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layers.h"
#include "engine/ui/UIHitTest.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/audio/QGameSetupSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "framework/ui/QUIPanel.h"
#include "framework/ui/QUISingleton.h"
#include "game/CreateCtr.h"
#include "game/Economy.h"
#include "game/SaveKeys.h"
#include "game/SavedRecord.h"
#include "game/Tuning.h"
#include "game/UpgradeTrack.h"

BS_REGISTER_COMPONENT(GameMain);

namespace {

float SpeedOfLevel(int level) {
    return UpgradeTrack::BallSpeedOf(level);
}

}  // namespace

void GameMain::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
    if (numberOfColumn < 1) fields.Fail("numberOfColumn", "expected at least 1");
}

void GameMain::Remap(const engine::CloneMap& map) {
    engine::RemapFields(*this, map);
}

// --- start-up and saving ------------------------------------------------------------------

void GameMain::Init() {
    // A balance experiment's multipliers replace the scene's.
    if (!Tuning::Current().KValue.empty()) KValue = Tuning::Current().KValue;
    SetUpScreen();
    stepX = screenRect.width / static_cast<float>(numberOfColumn) - kBlockGap;
    layoutViewVersion_ = engine::Screen::viewVersion();
    engine::Log::Info("screenRect.width " + std::to_string(screenRect.width));
    if (engine::PlayerPrefs::HasKey(SaveKeys::FirstOpenGame)) {
        isFirsrGame = false;
    } else {
        isFirsrGame = true;
        engine::PlayerPrefs::SetInt(SaveKeys::FirstOpenGame, 0);
    }
    SetData();
    startX = 0.06f;
    isCreateGrid = false;
    // A doubling bought in an earlier session and not yet used waits for the next run.
    isDoubleBuff = SavedRecord::ReadClamped(SaveKeys::DoubleAttribute, 0, 1, 0) == 1;
    // Revives paid for whose answer came too late for their popup.
    reviveCredit = SavedRecord::ReadClamped(SaveKeys::ReviveCredit, 0, Economy::kIntMax, 0);
    SetUpLevelBounds();
    SignInTime = SavedRecord::ReadClamped(SaveKeys::SigninTime, 0, Economy::kIntMax, 0);
}

void GameMain::SetData() {
    // A first run starts every track at the tuning's first level; later runs read the saved
    // levels: an absent one is the first level, one outside 1..the track's last was never
    // written by the game and reads as the nearest level (with a warning). The attributes
    // follow from the levels by the upgrade table.
    const int first = Tuning::Current().firstLevel;
    for (const UpgradeTrack& track : UpgradeTrack::All()) {
        this->*track.level =
            isFirsrGame ? first : SavedRecord::ReadClamped(track.levelKey, 1, track.limit, first);
        track.apply(*this);
    }
    RecordScore = SavedRecord::ReadClamped(SaveKeys::Score, 0, Economy::kIntMax, 0);
    star = SavedRecord::ReadClamped(SaveKeys::PlayerStar, 0, Economy::kIntMax, 0);
    recordLoaded_ = true;
}

void GameMain::Save() {
    // Before start-up has read the record the fields hold nothing but their initial values;
    // storing them would wipe the player's progress.
    if (!recordLoaded_) {
        engine::Log::Warning("存档尚未读取，不保存");
        return;
    }
    engine::Log::Info("save");
    // A run with bought double attributes plays on doubled levels; the record keeps the
    // levels the run started from, however the run ends.
    const int fire = runLevelsDoubled_ ? tempFirePowerLv : firepowerLevel;
    const int speed = runLevelsDoubled_ ? tempSpeedLv : ballSpeedLevel;
    // One transaction, so that a crash never stores the balance without the levels.
    engine::PlayerPrefs::Transaction([&] {
        engine::PlayerPrefs::SetInt(SaveKeys::PlayerStar, star);
        engine::PlayerPrefs::SetInt(SaveKeys::BallCountLevel, ballCountLevel);
        engine::PlayerPrefs::SetInt(SaveKeys::FirepowerLevel, fire);
        engine::PlayerPrefs::SetInt(SaveKeys::BallSpeedLevel, speed);
    });
}

// --- a run ---------------------------------------------------------------------------------

void GameMain::SetGame() {
    // Nothing of the last run reaches this one: a buff started after its end, or doubled
    // levels that no end put back.
    StopRoutine("BuffTimeReduce");
    if (runLevelsDoubled_) RestoreRunLevels();
    firepower = firepowerLevel;
    ballSpeed = SpeedOfLevel(ballSpeedLevel);
    GameStart = true;
    isCreateBall = true;
    isCol = false;
    isBuffCreated = false;
    isCreateBoss = false;
    blockSetSpeed = 0.3f;
    ShootBallCount = 0;
    tempSpeedLv = ballSpeedLevel;
    tempFirePowerLv = firepowerLevel;
    int volley = ballCount;
    if (isDoubleBuff) {
        firepowerLevel = Economy::Mul(tempFirePowerLv, 2);
        firepower = firepowerLevel;
        ballSpeedLevel = Economy::Mul(tempSpeedLv, 2);
        ballSpeed = SpeedOfLevel(ballSpeedLevel);
        volley = Economy::Mul(ballCount, 2);
        isDoubleBuff = false;
        runLevelsDoubled_ = true;
        // This run uses the doubling: it no longer waits in the store.
        engine::PlayerPrefs::SetInt(SaveKeys::DoubleAttribute, 0);
        engine::Log::Info("双倍属性用于本局");
    }
    maxShootBallCount = volley;
    currentWave = 1;
    currentScore = 0;
    currentStar = 0;
    LineNum = 0;
    bt1 = BuffType::none;
}

void GameMain::StartGame() {
    gameUiCtr = nullptr;
    engine::Canvas* canvas = QUISingleton::Instance()->_canvas.get();
    if (canvas) {
        if (engine::Transform* t = canvas->transform().Find("InGameUICtr(Clone)"))
            gameUiCtr = t->gameObject()->GetComponent<QUIPanel>();
    }
    if (!gameUiCtr) engine::Log::Warning("找不到InGameUICtr(Clone)");
    StartRoutine("NextTurnRoutine", NextTurnRoutine());
}

engine::Routine GameMain::NextTurnRoutine() {
    isCreateGrid = true;
    for (int i = 0; i < 3; ++i) CreateCtr::Instance()->CreateLine();
    co_await engine::WaitForSeconds{0.5f};
    gameState = GameState::playing;
}

void GameMain::RestoreRunLevels() {
    runLevelsDoubled_ = false;
    ballSpeedLevel = tempSpeedLv;
    ballSpeed = SpeedOfLevel(tempSpeedLv);
    firepowerLevel = tempFirePowerLv;
    firepower = tempFirePowerLv;
}

void GameMain::GameFailed() {
    engine::Runtime::Current().Vibrate();
    QAudioSingleton::PlayEvent(AudioName::Fail);
    RestoreRunLevels();
    engine::Time::SetTimeScale(0.0f);
    gameState = GameState::failed;
    StopAllRoutines();
    blockSetSpeed = 0.0f;
    isCreateBall = false;
    isCreateGrid = false;
    isCreateBoss = false;
    QPoolSingleton::Instance()->DisSpawnGo(poolName);
    // The buff's routine ended with the others; its saved values are not put back, the
    // run-start values above stand.
    bt1 = BuffType::none;
    QEventSingleton::Instance()->RunEvent(EventName::StopDeadBreath);
    isReady = false;
    StartRoutine("DalayPop", DalayPop());
    engine::Time::SetTimeScale(1.0f);
}

engine::Routine GameMain::DalayPop() {
    co_await engine::WaitForSeconds{1.0f};
    // The screens open the revive offer (RestarUICtr): the controller only says it is due.
    QEventSingleton::Instance()->RunEvent(EventName::OfferRevive);
}

void GameMain::GameRestar() {
    StopAllRoutines();
    gameState = GameState::failed;
    RestoreRunLevels();
    blockSetSpeed = 0.0f;
    isCreateBall = false;
    isCreateGrid = false;
    isCreateBoss = false;
    bt1 = BuffType::none;
    QPoolSingleton::Instance()->DisSpawnGo(poolName);
    engine::Scene& scene = engine::Runtime::Current().scene();
    // Copy the list: destroying is deferred, but keep the loop independent of that.
    std::vector<engine::Transform*> lines = CreateCtr::Instance()->transform().children();
    for (engine::Transform* line : lines) scene.Destroy(line->gameObject());
}

void GameMain::Reborn() {
    if (gameUiCtr) {
        // The in-game display shows its tap-to-continue overlay, which stops the game.
        QEventSingleton::Instance()->RunEvent(EventName::ShowStopBg);
    } else {
        engine::Log::Warning("找不到InGameUICtr(Clone)");
    }
    isCreateBall = true;
    isCreateGrid = false;
    isCreateBoss = false;
    isCol = false;
    ShootBallCount = 0;
    gameState = GameState::playing;
    const float lift = (stepX + kBlockGap) * static_cast<float>(Tuning::Current().reviveRows);
    const float x = screenRect.xMin() + stepX * 0.5f;
    for (engine::Transform* line : CreateCtr::Instance()->transform().children()) {
        line->gameObject()->SetActive(true);
        line->SetPosition({x, line->position().y + lift});
    }
    blockSetSpeed = 0.3f;
    isCreateGrid = true;
}

// --- every frame ---------------------------------------------------------------------------

void GameMain::Update() {
    if (gameState == GameState::playing) LineTrigger();
    BackKey();
    FollowView();
}

void GameMain::FollowView() {
    if (layoutViewVersion_ < 0) return;  // not laid out yet
    // Lines stand (a run, its failure, its settlement) or the run's display is up: the field
    // keeps the geometry it was made with, and the view its shape.
    const CreateCtr* lines = CreateCtr::Instance();
    const bool field = (lines && !lines->transform().children().empty()) ||
                       QUISingleton::Instance()->WindowName() == "InGameUICtr";
    engine::Screen::HoldViewShape(field);
    if (field || layoutViewVersion_ == engine::Screen::viewVersion()) return;
    engine::Log::Info("the view changed its shape: the playfield is laid out again");
    SetUpScreen();
    stepX = screenRect.width / static_cast<float>(numberOfColumn) - kBlockGap;
    SetUpLevelBounds();
    if (CreateCtr* c = CreateCtr::Instance()) c->stepX = stepX;
    layoutViewVersion_ = engine::Screen::viewVersion();
}

void GameMain::LineTrigger() {
    CreateCtr* creator = CreateCtr::Instance();
    engine::GameObject* newest = lastBlockSet.get();
    if (!newest) {
        creator->CreateLine();
        return;
    }
    const float descent = creator->vector.y - newest->transform().position().y;
    const float pitch = stepX + kBlockGap;
    const float needed = LineNum < 12 ? pitch : pitch * 2.0f;
    if (descent > needed) creator->CreateLine();
}

void GameMain::BackKey() {
    // In the browser there is no application to quit: the page's back goes to BrowserPage.
    if (engine::platform::IsBrowser()) return;
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // Before start-up has read the record there is no screen to ask from (the templates are
    // still loading); a double press still quits, and Save stores nothing then.
    // The screens open the quit popup (QuitUICtr).
    if (recordLoaded_) QEventSingleton::Instance()->RunEvent(EventName::AskQuit);
    const float t = static_cast<float>(engine::Time::realtimeSinceStartup());
    secondClicked = t;
    // The window opens with a first press: before any press, firstClicked's 0 is no press,
    // so a single press in the first half second after start-up does not quit.
    if (_backPressed && t - firstClicked < Interval) {
        engine::Log::Info("clicked");
        Save();
        engine::Runtime::Current().Quit();
    } else {
        firstClicked = t;
        _backPressed = true;
        engine::Log::Info("Unclicked");
    }
}

bool GameMain::IsPointerOverUIObject() {
    uiLayerMask = static_cast<int>(engine::LayerNames::GetMask({"TopUI"}));
    for (const engine::UIHit& hit : engine::UIHitTest::RaycastAll(engine::Input::mousePosition())) {
        if (hit.layer >= 0 && hit.layer < 32 && (uiLayerMask & (1 << hit.layer)) != 0) return true;
    }
    return false;
}

// --- sound switches and daily checks --------------------------------------------------------

void GameMain::LastSoundAndMusic() {
    QGameSetupSingleton* setup = QGameSetupSingleton::Instance();
    isOn_Music = engine::PlayerPrefs::GetInt(SaveKeys::IsOnMusic) == 0;
    setup->SoundMusic(isOn_Music);
    isOn_Sound = engine::PlayerPrefs::GetInt(SaveKeys::IsOnSound) == 0;
    setup->SoundEffect(isOn_Sound);
}

void GameMain::MusicAndSoundController() {
    LastSoundAndMusic();
    QGameSetupSingleton* setup = QGameSetupSingleton::Instance();
    setup->SoundMusic(isOn_Music);
    setup->SoundEffect(isOn_Sound);
}

bool GameMain::IsFirstSignInThisDay() const {
    return judgeFirstSignInThisDay ? judgeFirstSignInThisDay() : true;
}

bool GameMain::IsFirstPlayThisDay() const {
    return judgeFirstPlayThisDay ? judgeFirstPlayThisDay() : true;
}
