// BatteryCtr: aiming, the firing routine, the ball pool and the Near distance measure.
#include "shooting/BatteryCtr.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/CreateCtr.h"
#include "game/GameMain.h"
#include "shooting/ArrowLine.h"
#include "shooting/BallSkin.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

BS_REGISTER_COMPONENT(BatteryCtr);

void BatteryCtr::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

void BatteryCtr::Remap(const engine::CloneMap& map) {
    engine::RemapFields(*this, map);
}

void BatteryCtr::Awake() {
    // The bus skips the handler once this launcher is destroyed.
    QEventSingleton::Instance()->AddEvent(EventName::InGameEntered, this, &BatteryCtr::Reset);
    // Balls pass through each other; only walls, blocks and the borders stop them.
    engine::Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer);
    if (!ballTemplate) {
        engine::Log::Error("BatteryCtr: 没有设置球的模板");
        return;
    }
    QPoolSingleton::Instance()->AddSpawnPool(poolName, kPoolLimit, ballTemplate.get());
}

void BatteryCtr::Start() {
    Near();  // primes the cursor on the lowest live line
    engine::Scene& scene = engine::Runtime::Current().scene();
    parentTf = scene.FindWithTag("BallTf");
    if (parentTf && sendBallPos)
        parentTf->transform().SetPosition(sendBallPos->transform().position());
    if (!parentTf) engine::Log::Error("BatteryCtr: 找不到标签为BallTf的对象");

    // The preview normally stands in the scene; a scene without one gets it from the template.
    ArrowLine* arrowLine = scene.FindObjectOfType<ArrowLine>(true);
    if (!arrowLine && arrowTemplate) {
        GameObject* go = scene.Instantiate(arrowTemplate.get());
        if (go) arrowLine = go->GetComponent<ArrowLine>();
    }
    if (!arrowLine) arrowLine = ArrowLine::Instance();
    _arrow = arrowLine;
    // The preview sweeps the circle that the balls fly with.
    if (ballTemplate)
        if (const auto* circle = ballTemplate->GetComponent<engine::CircleCollider2D>()) {
            const Vector2 scale = ballTemplate->transform().localScale();
            const float k = std::max(std::fabs(scale.x), std::fabs(scale.y));
            _arrow->circleRadius = circle->radius() * k;
            _arrow->circleOffset = {circle->offset().x * scale.x, circle->offset().y * scale.y};
        }
    HideArrow();
}

void BatteryCtr::OnDisable() {
    // The display closing ends the aiming: nothing of it stays on screen.
    isClick = false;
    HideArrow();
}

void BatteryCtr::HideArrow() {
    if (_arrow) _arrow->gameObject()->SetActive(false);
}

Vector3 BatteryCtr::PointerWorld() const {
    Vector2 px = engine::Input::mousePosition();
    Vector2 w = engine::Camera::main() ? engine::Camera::main()->ScreenToWorldPoint(px)
                                       : engine::CameraView::Current().ScreenToWorld(px);
    return {w.x, w.y, 0.0f};
}

float BatteryCtr::AngleBetweenPoints(Vector3 c, Vector3 n) {
    return std::atan2(n.y - c.y, n.x - c.x) * 180.0f / engine::kPi;
}

void BatteryCtr::Update() {
    GameMain* gm = GameMain::Instance();
    if (!gm->isReady) {
        // Input is off (a failure, a pause, a popup, the overlay after a revive): the aiming
        // press ends, and its preview goes with it.
        if (isClick) {
            isClick = false;
            HideArrow();
        }
        return;
    }
    if (engine::Input::GetMouseButton(0) && !gm->IsPointerOverUIObject()) {
        startPos = PointerWorld();
        isClick = true;
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        isClick = false;
        HideArrow();
    }
    SetMousePos();
    if (isClick) ShowAim();
}

void BatteryCtr::ShowAim() {
    // The preview shows where the launcher points, from its muzzle: also while the finger
    // rests over the top bar, and when the finger is outside the limits (the launcher keeps
    // its last direction, which is where the balls go).
    if (!_arrow) return;
    GameObject* go = _arrow->gameObject();
    if (!go->activeSelf()) go->SetActive(true);
    const engine::Transform& muzzle = sendBallPos ? sendBallPos->transform() : transform();
    _arrow->transform().SetPosition(muzzle.position());
    _arrow->transform().SetRotation(muzzle.rotation());
    _arrow->ShowMySelf(muzzle.rotation() + 90.0f);
}

void BatteryCtr::SetMousePos() {
    if (!isClick) return;
    currentPos = PointerWorld();
    Vector3 self = transform().position();
    float startBearing = AngleBetweenPoints(self, startPos);
    diff = startBearing - AngleBetweenPoints(self, currentPos);
    angle = startBearing - diff - 90.0f;
    if (MinRotateAngle < angle && angle < MaxRotateAngle) transform().SetLocalRotation(angle);
}

void BatteryCtr::Reset() {
    isClick = false;
    GameMain::Instance()->isReady = true;
    transform().SetLocalRotation(0.0f);
    // Entering the display while it is already open (a popup over it closed) must not start a
    // second stream beside the first.
    StopRoutine("SendBall");
    StartRoutine("SendBall", SendBall());
    HideArrow();
}

engine::Routine BatteryCtr::SendBall() {
    // The first ball leaves now, from the muzzle; the physics has run up to fixedTime, so the
    // next step is its first. The following balls are due every interval from that moment,
    // on the physics clock: each is launched at the start of the step that begins when it is
    // due (or the step in which it falls due), whatever the frames' lengths.
    CreateBall();
    const double interval = static_cast<double>(kFireInterval);
    double due = engine::Time::fixedTime() + interval;
    while (true) {
        co_await engine::WaitForFixedUpdate{};
        // During the step, fixedTime is its end: a ball due before then leaves in it.
        const double stepEnd = engine::Time::fixedTime();
        while (due < stepEnd - kDueTolerance) {
            CreateBall();
            due += interval;
        }
    }
}

void BatteryCtr::CreateBall() {
    GameMain* gm = GameMain::Instance();
    if (gm->ShootBallCount >= gm->maxShootBallCount || !gm->isCreateBall) return;
    GameObject* ball = QPoolSingleton::Instance()->SpawnGo(poolName);
    if (!ball) return;
    if (auto* sr = ball->GetComponent<engine::SpriteRenderer>())
        sr->sprite = BallSkinSprite(CreateCtr::Instance()->ballSkinSerial);
    ball->transform().SetParent(parentTf ? &parentTf->transform() : nullptr, true);
    Vector2 muzzle = sendBallPos ? sendBallPos->transform().position() : transform().position();
    Vector2 up = sendBallPos ? sendBallPos->transform().up() : transform().up();
    ball->transform().SetPosition(muzzle);
    if (auto* rb = ball->GetComponent<engine::Rigidbody2D>()) {
        // A lent ball may still carry the speed it had when the pool took it back (a run's
        // end returns balls in flight, a full pool reuses the oldest one): start it at rest
        // so the launch is the small impulse alone.
        rb->SetVelocity(Vector2{});
        rb->SetAngularVelocity(0.0f);
        // The impulse is given in the body's own frame: a turned ball leaves turned.
        float a = rb->rotation() * engine::kPi / 180.0f;
        float c = std::cos(a), s = std::sin(a);
        Vector2 impulse{up.x * c - up.y * s, up.x * s + up.y * c};
        rb->AddForce(impulse.Normalized(), engine::ForceMode2D::Impulse);
    }
    gm->ShootBallCount += 1;
}

float BatteryCtr::Near() {
    const auto& dic = CreateCtr::Instance()->gridDic;
    auto live = [&dic](int key) {
        auto it = dic.find(key);
        return it != dic.end() && it->second;
    };
    int probes = 0;
    while (!live(temp)) {
        if (++probes >= 12) break;
        ++temp;
    }
    float d = 0.0f;
    if (live(temp))
        d = std::fabs(transform().position().y - dic.at(temp)->transform().position().y);
    if (temp >= 13) temp = 1;
    return std::max((d - 0.5f * GameMain::Instance()->stepX) * 100.0f, 100.0f);
}

void BatteryCtr::DisPool() {
    QPoolSingleton::Instance()->DisSpawnGo(poolName);
}
