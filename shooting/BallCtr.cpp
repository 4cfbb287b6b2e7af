// BallCtr: speed keeping, the horizontal-flight turn, hits on blocks and the recycle border.
#include "shooting/BallCtr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/KeptSpeed.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/Block.h"
#include "game/Economy.h"
#include "game/GameMain.h"
#include "shooting/BallSkin.h"
#include "shooting/BatteryCtr.h"

using engine::GameObject;
using engine::Vector2;

BS_REGISTER_COMPONENT(BallCtr);

void BallCtr::SetSprite(int serial) {
    if (auto* sr = GetComponent<engine::SpriteRenderer>()) sr->sprite = BallSkinSprite(serial);
}

/// The run's ball speed, kept for every ball in play.
class BallSpeed : public engine::KeptSpeed {
public:
    float Speed() override { return GameMain::Instance()->ballSpeed; }
    void Odd(engine::Rigidbody2D& body, Vector2& v) override {
        if (BallCtr* ball = body.GetComponent<BallCtr>()) ball->OnOddVelocity(v);
    }
};

namespace {
BallSpeed gBallSpeed;
}  // namespace

void BallCtr::Start() {
    rigi = GetComponent<engine::Rigidbody2D>();
    if (rigi) rigi->SetKeptSpeed(&gBallSpeed, this);
    float stepX = GameMain::Instance()->stepX;
    v1 = engine::Vector3(stepX, stepX, 0.0f);
    if (GameObject* send = engine::Runtime::Current().scene().FindWithTag("SendPos"))
        _batteryCtr = send->GetComponent<BatteryCtr>();
}

Vector2 BallCtr::RotationMatrix(Vector2 v, float angle) {
    double a = static_cast<double>(angle) * engine::kPiDouble / 180.0;
    double x = v.x, y = v.y;
    return {static_cast<float>(y * std::sin(a) + x * std::cos(a)),
            static_cast<float>(y * std::cos(a) - x * std::sin(a))};
}

void BallCtr::OnEnable() {
    // Kept from its first step on once Start has found its body (as its FixedUpdate was).
    if (rigi) rigi->SetKeptSpeed(&gBallSpeed, this);
}

void BallCtr::OnDisable() {
    if (rigi) rigi->SetKeptSpeed(nullptr, nullptr);
}

void BallCtr::OnOddVelocity(Vector2& v) {
    if (!rigi) return;
    float speed = GameMain::Instance()->ballSpeed;
    // A direction whose angle to +x comes out exactly 0 or 180 degrees is a flight that would
    // bounce between the side walls for ever. In single precision that angle, the arc cosine
    // of the direction's x (clamped to [-1, 1]) times 57.29578, is exactly 0 or 180 for x of
    // 1 or more and -1 or less and for no other x (every float was tried), so x alone tells.
    Vector2 dir = v.Normalized();
    if (dir.x >= 1.0f || dir.x <= -1.0f) {
        int r = engine::Random::Range(1, 10);
        v = RotationMatrix(v, static_cast<float>(r)).Normalized() * speed;
        engine::Log::Info("change");
    }
    if (v.x == 0.0f && v.y == 0.0f) {
        // A ball that lost all motion can never come back; free its slot so the launcher
        // keeps the run's ball count in the air.
        GameMain* gm = GameMain::Instance();
        gm->ShootBallCount = std::max(0, gm->ShootBallCount - 1);
        rigi->SetVelocity(v);
        rigi->SetKeptSpeed(nullptr, nullptr);
        rigi.reset();
        engine::Destroy(gameObject());
    }
}

int BallCtr::FireOffsetFor(float ballSpeed, int maxShootBallCount, float near) {
    float value = ballSpeed * 0.01f * 100.0f * static_cast<float>(maxShootBallCount) / near;
    int rounded = Economy::RoundToInt(value);  // halves go to the even neighbour
    return rounded < 1 ? 1 : rounded;
}

int BallCtr::FireOffset() {
    GameMain* gm = GameMain::Instance();
    float n = _batteryCtr ? _batteryCtr->Near() : 100.0f;
    return FireOffsetFor(gm->ballSpeed, gm->maxShootBallCount, n);
}

void BallCtr::OnCollisionEnter(const engine::Collision& collision) {
    GameMain* gm = GameMain::Instance();
    int damage = Economy::Mul(gm->firepower, FireOffset());
    GameObject* other = collision.gameObject;
    if (!other) return;
    // The block's own size, which a new view's layout may have changed since this ball began.
    v1 = engine::Vector3(gm->stepX, gm->stepX, 0.0f);
    Vector2 normal{v1.x, v1.y};
    if (other->CompareTag("Block") || other->CompareTag("Boss")) {
        QAudioSingleton::Instance()->PlayerEffectAudio(AudioName::Baseball2, 1.0f);
        // The whole damage scores, even past the block's count.
        gm->currentScore = Economy::Add(gm->currentScore, damage);
        QEventSingleton::Instance()->RunEvent(EventName::ScoreNumShow);
        Squeeze(other, other->CompareTag("Boss") ? normal * 2.0f : normal, damage);
    } else if (other->CompareTag("RecycleBorder")) {
        QPoolSingleton::Instance()->DisSpawnGo(poolName, gameObject());
        gm->ShootBallCount -= 1;
        if (rigi) rigi->SetVelocity(Vector2{});
    }
}

void BallCtr::Squeeze(GameObject* block, Vector2 scale, int damage) {
    engine::Ref<GameObject> target = block;
    engine::DOScale(block->transform(), scale * kSqueeze, kSqueezeSeconds)
        .OnComplete([target, scale, damage] {
            GameObject* go = target.get();
            if (!go) return;  // another ball broke it meanwhile
            if (Block* b = go->GetComponent<Block>()) {
                b->Count(Economy::Add(b->Count(), -static_cast<int64_t>(damage)));
                b->SetColors();
            }
            engine::DOScale(go->transform(), scale, kSqueezeSeconds);
        });
}
