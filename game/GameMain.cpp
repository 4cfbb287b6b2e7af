// GameMain: configuration and the run lifecycle (start-up, saving, runs, failure, restart,
// revive, the line trigger, the back key and the sound switches).
#include "game/GameMain.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PlayerPrefs.h"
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

BS_REGISTER_COMPONENT(GameMain);

namespace {

/// The box collider on a referenced object; empty (logged) when the object has none.
engine::Ref<engine::BoxCollider2D> WallOf(const engine::ConfigFields& fields, const char* key) {
    engine::GameObject* go = fields.Object(key);
    if (!go) return {};
    auto* box = go->GetComponent<engine::BoxCollider2D>();
    if (!box) fields.Fail(key, "the object \"" + go->name + "\" has no BoxCollider2D");
    return box;
}

float SpeedOfLevel(int level) {
    return Tuning::Current().BallSpeedOf(level);
}

}  // namespace

void GameMain::Configure(const engine::ConfigFields& fields) {
    fields.Get("star", star);
    fields.Get("getCoin", getCoin);
    if (fields.Has("starGoPos")) {
        engine::Vector2 v;
        fields.Get("starGoPos", v);
        starGoPos = v;
    }
    fields.Get("currentScore", currentScore);
    fields.Get("RecordScore", RecordScore);
    fields.Get("buffTime", buffTime);
    fields.Get("KValue", KValue);
    fields.Get("currentWave", currentWave);
    fields.Get("currentStar", currentStar);
    fields.Get("isCreateBall", isCreateBall);
    fields.Get("isBuffCreated", isBuffCreated);
    fields.Get("isCol", isCol);
    fields.Get("isReady", isReady);
    fields.Get("isDoubleBuff", isDoubleBuff);
    fields.Get("SignInTime", SignInTime);
    fields.Get("ShootBallCount", ShootBallCount);
    fields.Get("maxShootBallCount", maxShootBallCount);
    fields.Get("ballCount", ballCount);
    fields.Get("ballCountLevel", ballCountLevel);
    fields.Get("firepower", firepower);
    fields.Get("firepowerLevel", firepowerLevel);
    fields.Get("ballSpeed", ballSpeed);
    fields.Get("ballSpeedLevel", ballSpeedLevel);
    fields.Get("tempSpeed", tempSpeed);
    fields.Get("tempFirePower", tempFirePower);
    fields.Get("tempSerial", tempSerial);
    fields.Get("tempFirePowerLv", tempFirePowerLv);
    fields.Get("tempSpeedLv", tempSpeedLv);
    fields.Get("isFirsrGame", isFirsrGame);
    fields.Get("startX", startX);
    if (fields.Has("gameState")) {
        int v = static_cast<int>(gameState);
        fields.Get("gameState", v);
        if (v < 0 || v > 3) fields.Fail("gameState", "expected 0 to 3");
        gameState = static_cast<GameState>(v);
    }
    fields.Get("blockSetSpeed", blockSetSpeed);
    fields.Get("LineNum", LineNum);
    fields.Get("BlockCount", BlockCount);
    fields.Get("isCreateGrid", isCreateGrid);
    fields.Get("isUpgrade", isUpgrade);
    fields.Get("isCreateBoss", isCreateBoss);
    fields.Get("isOn_Sound", isOn_Sound);
    fields.Get("isOn_Music", isOn_Music);
    fields.Get("stepX", stepX);
    fields.Get("GameStart", GameStart);
    if (fields.Has("lastBlockSet")) lastBlockSet = fields.Object("lastBlockSet");
    fields.Get("numberOfColumn", numberOfColumn);
    if (numberOfColumn < 1) fields.Fail("numberOfColumn", "expected at least 1");
    fields.Get("numberOfRow", numberOfRow);
    if (fields.Has("leftWall")) leftWall = WallOf(fields, "leftWall");
    if (fields.Has("rightWall")) rightWall = WallOf(fields, "rightWall");
    if (fields.Has("bottomWall")) bottomWall = WallOf(fields, "bottomWall");
    if (fields.Has("topWall")) topWall = WallOf(fields, "topWall");
    if (fields.Has("background")) background = fields.Object("background");
    if (fields.Has("bottomLimit")) {
        engine::Vector2 v;
        fields.Get("bottomLimit", v);
        bottomLimit = v;
    }
    if (fields.Has("bt1")) {
        int v = static_cast<int>(bt1);
        fields.Get("bt1", v);
        if (v < 0 || v > 3) fields.Fail("bt1", "expected 0 to 3");
        bt1 = static_cast<BuffType>(v);
    }
    fields.Get("Interval", Interval);
    fields.Get("coinArr", coinArr);
}

void GameMain::Remap(const engine::CloneMap& map) {
    lastBlockSet = map.Map(lastBlockSet.get());
    leftWall = map.Map(leftWall.get());
    rightWall = map.Map(rightWall.get());
    bottomWall = map.Map(bottomWall.get());
    topWall = map.Map(topWall.get());
    background = map.Map(background.get());
}

// --- start-up and saving ------------------------------------------------------------------

void GameMain::Init() {
    // A balance experiment's multipliers replace the scene's.
    if (!Tuning::Current().KValue.empty()) KValue = Tuning::Current().KValue;
    SetUpScreen();
    stepX = screenRect.width / static_cast<float>(numberOfColumn) - kBlockGap;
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
    if (isFirsrGame) {
        ballSpeed = 12.5f;
        ballCount = 4;
        ballCountLevel = 1;
        firepower = 1;
        firepowerLevel = 1;
        ballSpeedLevel = 1;
    } else {
        // An absent level is level 1; one outside 1..kMaxLevel was never written by the game
        // and reads as the nearest level (with a warning).
        ballCountLevel =
            SavedRecord::ReadClamped(SaveKeys::BallCountLevel, 1, Economy::kMaxLevel, 1);
        firepowerLevel =
            SavedRecord::ReadClamped(SaveKeys::FirepowerLevel, 1, Economy::kMaxLevel, 1);
        ballSpeedLevel =
            SavedRecord::ReadClamped(SaveKeys::BallSpeedLevel, 1, Economy::kMaxLevel, 1);
        ballSpeed = SpeedOfLevel(ballSpeedLevel);
        ballCount = ballCountLevel + 3;
        firepower = firepowerLevel;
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
