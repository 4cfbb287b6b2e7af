// Cost of one physics step of the game's field: 9 x 16 with its walls, 70 blocks of edge 1.17
// in rows with 0.12 gaps on kinematic line containers, and balls of radius 0.1 at 25 units per
// second that do not meet each other.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

constexpr int kBallLayer = 8;
constexpr int kSurfaceLayer = 11;

/// Holds a ball's speed before every step, as the game's ball does.
class BenchSpeedKeeper : public Component {
    BS_COMPONENT(BenchSpeedKeeper)
public:
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        rb->SetVelocity(rb->velocity().Normalized() * 25.0f);
    }
};

GameObject* Box(Scene& scene, const char* name, Vector2 pos, Vector2 size,
                Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    go->layer = kSurfaceLayer;
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
}

/// Builds the field into `rt`: walls, ten lines of seven blocks, `balls` balls.
void BuildField(Runtime& rt, int balls) {
    Scene& scene = rt.scene();
    Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer);
    Box(scene, "topWall", {0, 7.4f}, {10, 0.5f});
    Box(scene, "bottomWall", {0, -7.45f}, {10, 0.5f});
    Box(scene, "leftWall", {-4.75f, 0}, {0.5f, 17});
    Box(scene, "rightWall", {4.75f, 0}, {0.5f, 17});

    // Ten full rows of seven (70 blocks), the newest straddling the top wall as the game
    // creates it, the lowest just above the danger zone; the balls fly beneath them.
    const float pitch = 9.0f / 7.0f;
    const float stepX = pitch - 0.12f;
    for (int row = 0; row < 10; ++row) {
        GameObject* line = scene.CreateObject(std::to_string(row + 1));
        line->transform().SetPosition(
            {-4.5f + stepX * 0.5f, 8.0f - stepX * 0.5f - static_cast<float>(row) * pitch});
        line->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        for (int col = 0; col < 7; ++col) {
            GameObject* b = Box(scene, "Block", {0, 0}, {1, 1}, &line->transform());
            b->transform().SetLocalPosition({0.06f + static_cast<float>(col) * pitch, 0});
            b->transform().SetLocalScale({stepX, stepX});
        }
    }
    // Balls in the open space under the blocks, flying in every direction.
    Random::Seed(1);
    GameObject* container = scene.CreateObject("BallTf");
    for (int i = 0; i < balls; ++i) {
        GameObject* ball = scene.CreateObject("Ball", &container->transform());
        ball->layer = kBallLayer;
        ball->transform().SetPosition({Random::Range(-4.3f, 4.3f), Random::Range(-6.9f, -5.2f)});
        auto* rb = ball->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetFixedRotation(true);
        rb->SetBullet(true);
        rb->SetVelocity(Vector2{25, 0}.Rotated(Random::Range(10.0f, 170.0f)));
        auto* c = ball->AddComponent<CircleCollider2D>();
        c->SetRadius(0.1f);
        c->SetMaterial({1.0f, 0.0f});
        c->SetRestitutionThreshold(0);
        ball->AddComponent<BenchSpeedKeeper>();
    }
}

void BM_PhysicsStepOfTheField(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Runtime rt;
    rt.AddModule<PhysicsModule>();
    BuildField(rt, static_cast<int>(state.range(0)));
    rt.Advance(100, 50.0);  // let the balls spread over the field
    for (auto _ : state) rt.Frame(0.02);
    // Box2D's own share of the last step, apart from the runtime's sync and delivery.
    state.counters["box2d_ms"] = rt.GetModule<PhysicsModule>()->world().GetProfile().step;
    state.counters["contacts"] = rt.GetModule<PhysicsModule>()->world().GetContactCount();
    state.counters["balls"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_PhysicsStepOfTheField)->Arg(150)->Arg(1000)->Unit(benchmark::kMillisecond);
