// The benchmarks' game field.
#include "bench/field/GameField.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/res/Resources.h"
#include "engine/tween/TweenModule.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/Singleton.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "game/Tuning.h"
#include "shooting/BatteryCtr.h"

using namespace engine;

namespace benchfield {

// Sets up a block field and plays it until the balls are on the move. BuildDrawnField adds modules
// and a renderer to the runtime, then hands over to BuildGameField, which resets the singletons,
// sets the run's values, lays walls and blocks (at the points BlockCentre computes) and only then
// activates the launcher. Up to kBalls the launcher sends the balls; above that they are placed by
// hand. Both paths end with 400 frames of 0.02 s, so callers receive a field already in motion.
Vector2 BlockCentre(int row, int col) {
    return {-4.5f + 0.06f + kStepX * 0.5f + static_cast<float>(col) * kPitch,
            8.0f - kStepX * 0.5f - static_cast<float>(row) * kPitch};
}

namespace {

/// What the display would do with an event: the benchmark only counts it.
int gDisplayHeard = 0;
void DisplayHears() {
    ++gDisplayHeard;
}

void Wall(Scene& scene, const char* name, Vector2 pos, Vector2 size) {
    GameObject* go = scene.CreateObject(name);
    go->layer = 11;
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider2D>()->SetSize(size);
}

}  // namespace

void BuildGameField(Runtime& rt, int balls) {
    // Comes before the Instance() calls below, so that a second field in the same process does not
    // inherit the first one's singletons.
    ResetSingletonsForTests();
    Scene& scene = rt.scene();
    GameObject* cam = scene.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->orthographicSize = 8.0f;
    QEventSingleton::Instance()->Init();
    // The in-game display's part: it listens to what the balls and blocks raise during play.
    for (const char* name :
         {EventName::ScoreNumShow, EventName::CoinsNumShow, EventName::UpdateBallCount,
          EventName::BeforeDead, EventName::StopDeadBreath})
        QEventSingleton::Instance()->AddEvent(name, QEventSingleton::NoParAction(&DisplayHears));
    QPoolSingleton::Instance()->Init();
    QAudioSingleton::Instance()->Init();
    GameMain* gm = GameMain::Instance();
    gm->stepX = kStepX;
    gm->ballSpeed = Tuning::kLevelOneBallSpeed;
    gm->firepower = 1;
    gm->maxShootBallCount = balls;
    gm->isCreateBall = true;
    gm->isReady = true;
    CreateCtr::Instance();
    Wall(scene, "topWall", {0, 7.4f}, {10, 0.5f});
    Wall(scene, "bottomWall", {0, -7.45f}, {10, 0.5f});
    // With sizes as full extents, the side walls' inner faces stand at 4.75 - 0.25 = 4.5 from the
    // middle, leaving the 9 units that seven columns of kPitch fill.
    Wall(scene, "leftWall", {-4.75f, 0}, {0.5f, 17});
    Wall(scene, "rightWall", {4.75f, 0}, {0.5f, 17});
    const GameObject* cube = Resources::LoadPrefab("Prefabs/Blocks/Cube");
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < 7; ++col) {
            GameObject* b = scene.Instantiate(cube);
            b->transform().SetPosition(BlockCentre(row, col));
            b->transform().SetLocalScale({kStepX, kStepX});
            Block* block = b->GetComponent<Block>();
            // 1 << 30 is 1,073,741,824, which still fits a 32-bit int; both totals start equal.
            block->_count = 1 << 30;
            block->SumBlockValue = 1 << 30;
        }
    GameObject* ballTf = scene.CreateObject("BallTf");
    ballTf->tag = "BallTf";
    GameObject* send = scene.CreateObject("Send");
    send->tag = "SendPos";
    // Inactive until the ball template and the muzzle are set, so the launcher is never switched
    // on half configured.
    send->SetActive(false);
    send->transform().SetPosition({0, -6.8f});
    GameObject* muzzle = scene.CreateObject("SendBallPos", &send->transform());
    muzzle->transform().SetLocalPosition({0, 0.3f});
    auto* bat = send->AddComponent<BatteryCtr>();
    bat->ballTemplate = Resources::LoadPrefab("Prefabs/Ball");
    bat->sendBallPos = muzzle;
    send->SetActive(true);
    if (balls > kBalls) {
        // The benchmark-only scene: balls beyond the pool's limit, placed and pushed directly,
        // once the launcher has started (it moves the ball container to its muzzle).
        rt.Frame(0.02);
        gm->isCreateBall = false;
        const GameObject* ballTemplate = Resources::LoadPrefab("Prefabs/Ball");
        // The fixed seed repeats the same places and angles on each build. The braced lists below
        // help: their elements are evaluated left to right, so x is drawn before y.
        Random::Seed(1);
        for (int i = 0; i < balls; ++i) {
            GameObject* ball = scene.Instantiate(ballTemplate, &ballTf->transform());
            ball->transform().SetPosition(
                {Random::Range(-4.3f, 4.3f), Random::Range(-6.9f, -5.0f)});
            // 10 to 170 degrees keeps every ball heading upwards at the same speed: 90 is straight
            // up, and at 10 the climb is still about 0.17 of the speed.
            float a = Random::Range(10.0f, 170.0f) * kDeg2Rad;
            ball->GetComponent<Rigidbody2D>()->SetVelocity(
                {Tuning::kLevelOneBallSpeed * std::cos(a),
                 Tuning::kLevelOneBallSpeed * std::sin(a)});
        }
        // These balls bypass the launcher, so their number is entered by hand.
        gm->ShootBallCount = balls;
        for (int i = 0; i < 400; ++i) rt.Frame(0.02);
        return;
    }
    bat->Reset();
    // Fan the stream out while it fills, so the balls spread over the field.
    for (int i = 0; i < 400; ++i) {
        // Swings between -70 and 70 degrees; one full swing takes 2 * pi / 0.07, about 90 frames
        // or 1.8 s, so the 400 frames hold nearly four and a half. The angle is set before the
        // frame that uses it.
        bat->transform().SetLocalRotation(std::sin(static_cast<float>(i) * 0.07f) * 70.0f);
        rt.Frame(0.02);
    }
}

RenderModule& BuildDrawnField(Runtime& rt, int balls, bool picturesAtSize) {
    Log::SetConsoleEnabled(false);
    rt.AddModule<InputModule>();
    rt.AddModule<PhysicsModule>();
    TweenModule::Of(rt);
    RenderOptions ro;
    ro.headless = true;
    ro.width = 540;
    ro.height = 960;
    ro.picturesAtSize = picturesAtSize;
    RenderModule& render = rt.AddModule<RenderModule>(ro);
    // Runs last because building the field already plays frames, which need the modules added
    // above.
    BuildGameField(rt, balls);
    return render;
}

}  // namespace benchfield
