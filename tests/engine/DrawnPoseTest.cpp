// Drawing between fixed steps at the level of one transform: a move on the step is drawn
// part of the way by the step fraction, the short way round for a turn, a parent's drawn
// motion carries its children, and moves off the step (or marked as jumps) are drawn at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

/// Moves its object by `velocity` and turns it by `spin` degrees on every fixed step.
class StepMover : public Component {
    BS_COMPONENT(StepMover)
public:
    Vector2 velocity{};
    float spin = 0.0f;
    bool jump = false;  ///< the next step jumps (a teleport) instead
    void FixedUpdate() override {
        Transform& t = transform();
        if (jump) {
            jump = false;
            t.SetPosition({100.0f, 100.0f});
            t.SnapDrawnPose();
            return;
        }
        t.SetPosition(t.position() + velocity * 0.02f);
        t.SetRotation(t.rotation() + spin);
    }
};

}  // namespace

TEST(DrawnPoseTest, TurnsTakeTheShortWayRound) {
    struct Case {
        float from, to, fraction, drawn;
    } cases[] = {{350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 90, 0.25f, 22.5f}, {0, 90, 1, 90}};
    for (const Case& c : cases) {
        Vector2 p;
        float deg;
        InterpolatePose({0, 0}, c.from, {2, 4}, c.to, c.fraction, p, deg);
        EXPECT_NEAR(std::remainder(deg - c.drawn, 360.0f), 0.0f, 1e-4f) << c.from << "->" << c.to;
        EXPECT_NEAR(p.x, 2 * c.fraction, 1e-6f);
    }
}

TEST(DrawnPoseTest, StepMovesAreDrawnBetweenStepsAndOtherMovesAtOnce) {
    Runtime rt;
    GameObject* parent = rt.scene().CreateObject("Line");
    GameObject* child = rt.scene().CreateObject("Block", &parent->transform());
    child->transform().SetLocalPosition({1, 0});
    auto* mover = parent->AddComponent<StepMover>();
    mover->velocity = {10, 0};  // 0.2 a step
    // 0.03 s: one step, and half a step past it.
    rt.Frame(0.03);
    EXPECT_NEAR(rt.time().fixedStepFraction, 0.5f, 1e-5f);
    EXPECT_NEAR(parent->transform().position().x, 0.2f, 1e-5f);
    EXPECT_NEAR(parent->transform().drawnPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(child->transform().drawnPosition().x, 1.1f, 1e-5f) << "carried by its parent";
    // A frame without a step draws further along the same step.
    rt.Frame(0.005);
    EXPECT_NEAR(parent->transform().drawnPosition().x, 0.15f, 1e-5f);
    // Moved outside the step: drawn where it is now.
    parent->transform().SetPosition({5, 0});
    EXPECT_NEAR(parent->transform().drawnPosition().x, 5.0f, 1e-6f);
    // A jump during a step that says so is drawn where it lands too.
    mover->jump = true;
    rt.Frame(0.02);
    EXPECT_NEAR(parent->transform().drawnPosition().x, 100.0f, 1e-5f);
    // Stopped: a step that leaves it alone draws it where it stands.
    mover->velocity = {};
    rt.Frame(0.02);
    rt.Frame(0.01);
    EXPECT_NEAR(parent->transform().drawnPosition().x, parent->transform().position().x, 1e-6f);
}
