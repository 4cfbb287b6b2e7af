// Cost of the game's ball play: one fixed step of the game (the launcher, pooled balls with
// their speed keeping and hit handling, numbered blocks with their squeezes, score events) over
// a full field, from 150 balls (what the launcher's pool lends) to 20000 (a benchmark-only
// scene that places the balls directly); beside it a bare Box2D world with the same bodies and
// Box2D's default settings, the balls' swept integrator alone over the same field, the floor
// under the integrator (a free-flight kernel over its own array, for the ratio in the same
// run), and one rendered frame of the field with the software renderer at 540 x 960. The
// game's step runs with the balls in the swept integrator (the default) and in Box2D's
// solver, counts the heap allocations of a step, and gives the time per ball.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/field/GameField.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BallIntegrator.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderModule.h"
#include "engine/tween/TweenModule.h"
#include "framework/Singleton.h"
#include "game/GameMain.h"
#include "game/Tuning.h"

using namespace engine;
using namespace benchfield;

// Every allocation of the process is counted, so a benchmark can report what one step costs.
// GCC takes the malloc/free pair of the replaced operators for a mismatch once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

/// Seconds of one step per ball (range(0) balls).
benchmark::Counter PerBall(const benchmark::State& state) {
    return benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The integrator's array of balls: the packed hot part where it has one, else its one record
/// per ball (a build before the split).
template <class Integrator>
auto BallArray(const Integrator& integrator) {
    if constexpr (requires { integrator.hot(); })
        return integrator.hot();
    else
        return integrator.balls();
}

/// Balls that took the integrator's free-flight shortcut so far (0 for a build without one).
template <class Integrator>
uint64_t FreeFlights(const Integrator& integrator) {
    if constexpr (requires { integrator.freeFlights(); })
        return integrator.freeFlights();
    else
        return 0;
}

/// A runtime with the input, physics and tween modules and the game field of `balls` balls,
/// the balls in the swept integrator or in Box2D's solver.
struct FieldRun {
    Runtime rt;
    PhysicsModule& physics;
    FieldRun(int balls, bool swept) : physics(Modules(rt, swept)) { BuildGameField(rt, balls); }
    ~FieldRun() { ResetSingletonsForTests(); }
    FieldRun(const FieldRun&) = delete;
    FieldRun& operator=(const FieldRun&) = delete;

private:
    static PhysicsModule& Modules(Runtime& rt, bool swept) {
        Log::SetConsoleEnabled(false);
        rt.AddModule<InputModule>();
        PhysicsModule& physics = rt.AddModule<PhysicsModule>();
        physics.useBallIntegrator = swept;
        TweenModule::Of(rt);
        return physics;
    }
};

/// range(0) balls; range(1) 1: balls in the swept integrator, 0: in Box2D's solver.
void BM_GameFixedStep(benchmark::State& state) {
    FieldRun run(static_cast<int>(state.range(0)), state.range(1) != 0);
    Runtime& rt = run.rt;
    PhysicsModule& physics = run.physics;
    uint64_t allocations = gAllocations.load();
    for (auto _ : state) rt.Frame(0.02);  // one fixed step per frame
    allocations = gAllocations.load() - allocations;
    state.counters["inFlight"] = GameMain::Instance()->ShootBallCount;
    state.counters["contacts"] = physics.world().GetContactCount();
    state.counters["allocsPerStep"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bounceCaps"] = static_cast<double>(physics.ballIntegrator().cappedSteps());
    state.counters["squeezes"] = static_cast<double>(physics.ballIntegrator().squeezes());
    state.counters["perBall"] = PerBall(state);
}

/// The balls' sweeps alone, over the same field as the game's step: no speed keeping, no
/// transforms written, no contacts delivered.
void BM_BallIntegratorStep(benchmark::State& state) {
    FieldRun run(static_cast<int>(state.range(0)), true);
    PhysicsModule& physics = run.physics;
    const uint64_t freeBefore = FreeFlights(physics.ballIntegrator());
    for (auto _ : state) physics.SweepBallsOnly(0.02f);
    const auto balls = static_cast<double>(BallArray(physics.ballIntegrator()).size());
    state.counters["balls"] = balls;
    // The share of the balls that took the free-flight shortcut in a step.
    state.counters["free"] = benchmark::Counter(
        static_cast<double>(FreeFlights(physics.ballIntegrator()) - freeBefore) / balls,
        benchmark::Counter::kAvgIterations);
    state.counters["perBall"] = PerBall(state);
}

/// The floor under the integrator's step: the least any step does for a ball, moving it by
/// dt x its velocity, over a copy of the integrator's own array of the same field (its layout
/// and stride), with nothing else.
void BM_FreeFlightFloor(benchmark::State& state) {
    auto balls =
        BallArray(FieldRun(static_cast<int>(state.range(0)), true).physics.ballIntegrator());
    const float dt = 0.02f;
    for (auto _ : state) {
        for (auto& ball : balls) {
            ball.position.x += dt * ball.velocity.x;
            ball.position.y += dt * ball.velocity.y;
        }
        benchmark::ClobberMemory();
    }
    state.counters["bytesPerBall"] = static_cast<double>(sizeof(balls[0]));
    state.counters["perBall"] = PerBall(state);
}

/// Box2D alone: the same walls, blocks and range(0) bullet balls, default settings, balls
/// filtered from each other, speed held by hand before every step.
void BM_BareBox2DStep(benchmark::State& state) {
    const int ballCount = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0, 0));
    auto box = [&](Vector2 c, Vector2 size) {
        b2BodyDef def;
        def.position.Set(c.x, c.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(size.x * 0.5f, size.y * 0.5f);
        body->CreateFixture(&shape, 0.0f);
    };
    box({0, 7.4f}, {10, 0.5f});
    box({0, -7.45f}, {10, 0.5f});
    box({-4.75f, 0}, {0.5f, 17});
    box({4.75f, 0}, {0.5f, 17});
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < 7; ++col) box(BlockCentre(row, col), {kStepX, kStepX});
    Random::Seed(1);
    std::vector<b2Body*> balls;
    for (int i = 0; i < ballCount; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.fixedRotation = true;
        def.position.Set(Random::Range(-4.3f, 4.3f), Random::Range(-6.9f, -5.0f));
        b2Body* body = world.CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = 0.08f;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.restitution = 1.0f;
        fd.friction = 0.0f;
        fd.restitutionThreshold = 0.0f;
        fd.filter.categoryBits = static_cast<uint16>(1u << 10);
        fd.filter.maskBits = static_cast<uint16>(0xFFFFu & ~(1u << 10));
        body->CreateFixture(&fd);
        float a = Random::Range(10.0f, 170.0f) * kDeg2Rad;
        body->SetLinearVelocity(b2Vec2(Tuning::kLevelOneBallSpeed * std::cos(a),
                                       Tuning::kLevelOneBallSpeed * std::sin(a)));
        balls.push_back(body);
    }
    auto step = [&] {
        for (b2Body* b : balls) {
            b2Vec2 v = b->GetLinearVelocity();
            float m = v.Length();
            if (m > 1e-5f) b->SetLinearVelocity((Tuning::kLevelOneBallSpeed / m) * v);
        }
        world.Step(0.02f, 8, 3);
    };
    for (int i = 0; i < 400; ++i) step();
    for (auto _ : state) step();
    state.counters["contacts"] = world.GetContactCount();
    state.counters["perBall"] = PerBall(state);
}

/// range(0) balls; range(1) 1: pictures kept at their size (the default), 0: scaled on every
/// copy.
void BM_RenderFrameOfTheField(benchmark::State& state) {
    Runtime rt;
    RenderModule& render =
        BuildDrawnField(rt, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        render.Draw(rt);  // headless, Render itself draws nothing
        SDL_RenderFlush(render.sdlRenderer());
    }
    ResetSingletonsForTests();
}

}  // namespace

BENCHMARK(BM_GameFixedStep)
    ->ArgNames({"balls", "swept"})
    ->Args({150, 1})
    ->Args({150, 0})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBox2DStep)
    ->Arg(150)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BallIntegratorStep)
    ->Arg(150)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeFlightFloor)
    ->Arg(150)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameOfTheField)
    ->ArgNames({"balls", "atSize"})
    ->Args({150, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);
