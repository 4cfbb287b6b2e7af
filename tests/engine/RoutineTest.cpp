// Routines and delayed calls on the runtime's clock.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

class Shooter : public Component {
    BS_COMPONENT(Shooter)
public:
    int shots = 0;
    // Shoots before it waits, so the count runs one ahead of the waits completed; it has no end of
    // its own and runs until stopped from outside.
    Routine Fire() {
        while (true) {
            ++shots;
            co_await WaitForSeconds{0.02f};
        }
    }
};

class Countdown : public Component {
    BS_COMPONENT(Countdown)
public:
    int count = 7;
    double endedAt = -1;
    Routine Run() {
        while (count > 0) {
            co_await WaitForSeconds{1.0f};
            --count;
        }
        // Reached in the same resume that takes the count to 0, as no further wait follows.
        endedAt = Time::time();
    }
};

}  // namespace

TEST(RoutineTest, FiringCadenceGivesFiftyPerSecondAtSixtyFps) {
    Runtime rt;
    auto* s = rt.scene().CreateObject("launcher")->AddComponent<Shooter>();
    s->StartRoutine("SendBall", s->Fire());
    EXPECT_EQ(s->shots, 1);  // the body runs at once up to its first wait
    rt.Advance(60);
    // One shot at the start plus 1 s / 0.02 s = 50. A frame lasts 1/60 s, so waits rounded up to
    // whole frames would take two each and give only 30 more; the overshoot has to carry over.
    EXPECT_EQ(s->shots, 51);
}

TEST(RoutineTest, SevenStepCountdownLastsSevenSeconds) {
    Runtime rt;
    auto* c = rt.scene().CreateObject("popup")->AddComponent<Countdown>();
    c->StartRoutine("Count", c->Run());
    rt.Advance(7 * 60 - 1);
    // After 419 frames, about 6.98 s, six waits are over.
    EXPECT_EQ(c->count, 1);
    rt.Advance(1);
    EXPECT_EQ(c->count, 0);
    EXPECT_NEAR(c->endedAt, 7.0, 1e-6);
}

TEST(RoutineTest, StandsStillAtTimeScaleZeroAndEndsOnDeactivation) {
    Runtime rt;
    GameObject* go = rt.scene().CreateObject("launcher");
    auto* s = go->AddComponent<Shooter>();
    s->StartRoutine("SendBall", s->Fire());
    Time::SetTimeScale(0);
    rt.Advance(30);
    EXPECT_EQ(s->shots, 1);
    Time::SetTimeScale(1);
    rt.Advance(6);
    // Six frames are 0.1 s, five more shots; the frames at scale zero add none.
    EXPECT_EQ(s->shots, 6);
    go->SetActive(false);
    EXPECT_FALSE(s->IsRoutineRunning("SendBall"));
    go->SetActive(true);
    rt.Advance(30);
    // Reactivating does not resume the routine, which would have added about 25 shots.
    EXPECT_EQ(s->shots, 6);
}

TEST(RoutineTest, StopByNameAndInvokeCancel) {
    Runtime rt;
    auto* s = rt.scene().CreateObject("x")->AddComponent<Shooter>();
    s->StartRoutine("SendBall", s->Fire());
    s->StopRoutine("SendBall");
    rt.Advance(10);
    EXPECT_EQ(s->shots, 1);
    int called = 0;
    s->Invoke("HideMySelf", 0.5f, [&] { ++called; });
    // Adds 10 so that a failed cancel would show as 11.
    s->Invoke("Other", 0.5f, [&] { called += 10; });
    s->CancelInvoke("Other");
    rt.Advance(29);
    EXPECT_EQ(called, 0);
    rt.Advance(1);
    EXPECT_EQ(called, 1);
}
