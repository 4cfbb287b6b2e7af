// Tweens on game time: completion, loops, pausing, target lifetime and sequences.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// Starts tweens and sequences on transforms and on a FadeTarget, steps a Runtime by whole frames,
// and compares positions, scales, alphas and callback counts with what the elapsed time gives.
// Sixty frames make one second of game time, so the frame counts below convert directly into
// fractions of a duration. FadeTarget adds nothing to Graphic; it only gives DOFade a colour to
// change. The tests read results both from the target and from the Tween handle, and several also
// ask TweenModule that no tween is left running. The curve test at the end needs no Runtime.
class FadeTarget : public Graphic {
    BS_COMPONENT(FadeTarget)
public:
    FadeTarget() = default;
};

}  // namespace

TEST(TweenTest, ScaleReachesItsEndAndCompletesOnce) {
    Runtime rt;
    GameObject* block = rt.scene().CreateObject("block");
    block->transform().SetLocalScale({2, 2});
    int completions = 0;
    Tween t = DOScale(block->transform(), Vector2{1.8f, 1.8f}, 0.5f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completions; });
    EXPECT_FLOAT_EQ(block->transform().localScale().x,
                    2.0f);  // nothing moves before the first tick
    rt.Advance(15);
    // 15 frames are 0.25 s, half of the 0.5 s: 2 + (1.8 - 2) * 0.5 = 1.9.
    EXPECT_NEAR(block->transform().localScale().x, 1.9f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    rt.Advance(15);
    EXPECT_EQ(completions, 1);
    // Compared without a tolerance: the last tick must leave the end value itself, not an
    // interpolated one near it.
    EXPECT_EQ(block->transform().localScale(), (Vector2{1.8f, 1.8f}));
    EXPECT_FALSE(t.IsActive());
    // Half a second past the end must not run the callback again.
    rt.Advance(30);
    EXPECT_EQ(completions, 1);
    t.SetEase(Ease::InQuad).Kill();  // a handle of an ended tween does nothing
}

TEST(TweenTest, SqueezeAndRestoreChainThroughOnComplete) {
    Runtime rt;
    GameObject* block = rt.scene().CreateObject("block");
    const Vector2 v1{0.5f, 0.5f};
    block->transform().SetLocalScale(v1);
    int count = 10;
    // The callback starts another tween on the same transform while the first one is just ending,
    // so the module must accept new tweens in the middle of its own tick.
    DOScale(block->transform(), v1 * 0.9f, 0.03f).OnComplete([&] {
        --count;
        DOScale(block->transform(), v1, 0.03f);
    });
    rt.Advance(2);  // 0.033 s
    EXPECT_EQ(count, 9);
    // 0.5 * 0.9 = 0.45. The restoring tween was started in this very tick and must not have moved
    // the scale yet, or the value would already lie above 0.45.
    EXPECT_NEAR(block->transform().localScale().x, 0.45f, 1e-6f);
    rt.Advance(2);
    EXPECT_EQ(block->transform().localScale(), v1);
    // Neither the ended squeeze nor the ended restore may stay in the module.
    EXPECT_EQ(TweenModule::Of(rt).activeCount(), 0);
}

TEST(TweenTest, ScaleTweensReuseEndedStatesThatOldHandlesNoLongerReach) {
    Runtime rt;
    GameObject* a = rt.scene().CreateObject("a");
    GameObject* b = rt.scene().CreateObject("b");
    // The first squeeze ends and its state goes back to the pool; the next squeeze takes it.
    Tween first = DOScale(a->transform(), Vector2{0.5f, 0.5f}, 0.03f);
    // Three frames are 0.05 s, past the 0.03 s of the squeeze, so its state is free before the
    // second tween is made.
    rt.Advance(3);
    ASSERT_FALSE(first.IsActive());
    int completions = 0;
    // A capture larger than the callback's own room is kept on the heap.
    struct Big {
        int* counter;
        char padding[100];
    } big{&completions, {}};
    Tween second =
        DOScale(b->transform(), Vector2{3, 3}, 0.5f).OnComplete([big] { ++*big.counter; });
    // What the old handle asks of its tween reaches neither the new one nor its target.
    first.SetDelay(5).SetLoops(-1).OnComplete([&] { completions += 100; }).Kill(true);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    // 31 frames are about 0.517 s, just over the 0.5 s of the second tween. Had the old handle's
    // delay of 5 s reached it, it would still be waiting here.
    rt.Advance(31);
    // The values tell the failures apart: 100 or more means that the old handle's callback was
    // run, 0 means that the new tween never completed.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(b->transform().localScale(), (Vector2{3, 3}));
    EXPECT_EQ(a->transform().localScale(), (Vector2{0.5f, 0.5f}));
}

TEST(TweenTest, YoyoFadeGoesBackAndForthForEver) {
    Runtime rt;
    auto* icon = rt.scene().CreateObject("imgBuff")->AddComponent<FadeTarget>();
    bool completed = false;
    DOFade(*icon, 0.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        completed = true;
    });
    // Frames add up from row to row: 30, 60, 90, 120, 180 and 780 in all. A fade takes 60 frames
    // each way, so alpha is 0 after an odd number of seconds and 1 after an even one; 780 frames
    // are 13 s, hence 0.
    const struct {
        int frames;
        float alpha;
    } checkpoints[] = {{30, 0.5f}, {30, 0.0f}, {30, 0.5f}, {30, 1.0f}, {60, 0.0f}, {600, 0.0f}};
    for (const auto& c : checkpoints) {
        rt.Advance(c.frames);
        EXPECT_NEAR(icon->color().a, c.alpha, 1e-3f) << "at " << Time::time();
    }
    // With -1 loops there is no last loop, so the callback stays silent and the tween stays active
    // after 13 turns.
    EXPECT_FALSE(completed);
    EXPECT_EQ(TweenModule::Of(rt).activeCount(), 1);
}

TEST(TweenTest, RestartLoopsCountAndCompleteAfterTheLast) {
    Runtime rt;
    GameObject* go = rt.scene().CreateObject("go");
    int completions = 0;
    DOLocalMove(go->transform(), Vector2{10, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Restart)
        .OnComplete([&] { ++completions; });
    rt.Advance(45);  // 0.75 s: half-way through the second loop
    // The first loop took 0.5 s, which leaves 0.25 s of the second: half of the way from 0 to 10.
    EXPECT_NEAR(go->transform().localPosition().x, 5.0f, 1e-3f);
    rt.Advance(45);
    // 90 frames are 1.5 s, the whole of three loops. The callback belongs to the tween as a whole,
    // not to each loop, so it counts 1 and not 3.
    EXPECT_EQ(completions, 1);
    // After the last loop the target rests at the end value instead of being put back to the
    // start.
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 10.0f);
}

TEST(TweenTest, StandsStillWhileTheTimeScaleIsZero) {
    Runtime rt;
    GameObject* go = rt.scene().CreateObject("go");
    DOLocalMove(go->transform(), Vector2{1, 0}, 1.0f).SetEase(Ease::Linear);
    rt.Advance(30);
    const float half = go->transform().localPosition().x;
    EXPECT_NEAR(half, 0.5f, 1e-3f);
    Time::SetTimeScale(0);
    rt.Advance(120);
    // Exact equality on purpose: 120 frames at time scale 0 add no game time, so not even a
    // rounding step may show.
    EXPECT_EQ(go->transform().localPosition().x, half);
    Time::SetTimeScale(1);
    // The tween goes on from where it stood: 30 frames before the halt and 30 after make up its
    // full second.
    rt.Advance(30);
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 1.0f);
}

TEST(TweenTest, DestroyedTargetEndsTheTweenWithoutItsCallback) {
    Runtime rt;
    GameObject* block = rt.scene().CreateObject("block");
    auto* img = block->AddComponent<FadeTarget>();
    bool called = false;
    Tween scale =
        DOScale(block->transform(), Vector2{3, 3}, 0.03f).OnComplete([&] { called = true; });
    Tween fade = DOFade(*img, 0.0f, 0.03f).OnComplete([&] { called = true; });
    rt.scene().Destroy(block);  // deferred to the end of this frame
    // One frame is about 0.017 s, so the object goes while both 0.03 s tweens are still under way.
    // The five frames after it would have completed them.
    rt.Advance(1);
    rt.Advance(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(TweenModule::Of(rt).activeCount(), 0);
}

TEST(TweenTest, DeactivatedTargetKeepsTweening) {
    Runtime rt;
    GameObject* panel = rt.scene().CreateObject("panel");
    auto* img = panel->AddComponent<FadeTarget>();
    bool done = false;
    DOFade(*img, 0.0f, 0.5f).OnComplete([&] { done = true; });
    rt.Advance(5);
    panel->SetActive(false);
    // 5 + 30 frames are about 0.58 s, more than the fade's 0.5 s. Unlike destroying, deactivating
    // the object neither pauses nor ends the tween.
    rt.Advance(30);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(img->color().a, 0.0f);
}

TEST(TweenTest, KillStopsAndKillCompleteJumpsToTheEnd) {
    Runtime rt;
    GameObject* a = rt.scene().CreateObject("a");
    GameObject* b = rt.scene().CreateObject("b");
    int completions = 0;
    Tween ta = DOLocalMove(a->transform(), Vector2{1, 0}, 1).OnComplete([&] { ++completions; });
    Tween tb = DOLocalMove(b->transform(), Vector2{1, 0}, 1).OnComplete([&] { ++completions; });
    rt.Advance(10);
    // Read back rather than computed, because no ease is set and the position after 10 frames
    // depends on the default curve.
    const float where = a->transform().localPosition().x;
    ta.Kill();
    // Kill(true) puts the target at its end value and runs the callback; the plain Kill above does
    // neither. That is why just one completion is counted below.
    tb.Kill(true);
    rt.Advance(60);
    EXPECT_EQ(a->transform().localPosition().x, where);
    EXPECT_FLOAT_EQ(b->transform().localPosition().x, 1.0f);
    EXPECT_EQ(completions, 1);
}

TEST(TweenTest, RelativeSequenceSlidesInRestsAndLeaves) {
    Runtime rt;
    GameObject* banner = rt.scene().CreateObject("imgBuffTime");
    banner->transform().SetLocalPosition({900, 0});
    bool done = false;
    Sequence s = MakeSequence();
    // Relative end values are added to the position at which each step begins: 900 - 900 = 0, then
    // 0 - 900 = -900. The second tween is made while the banner is still at 900, so taking its
    // start then would wrongly end it at 0.
    s.Append(DOLocalMove(banner->transform(), Vector2{-900, 0}, 0.5f)
                 .SetRelative()
                 .SetEase(Ease::Linear))
        .AppendInterval(1)
        .Append(DOLocalMove(banner->transform(), Vector2{-900, 0}, 0.2f).SetRelative());
    s.OnComplete([&] { done = true; });
    // Appended parts add up: 0.5 + 1 + 0.2 = 1.7 s.
    EXPECT_FLOAT_EQ(s.Duration(), 1.7f);

    rt.Advance(15);
    EXPECT_NEAR(banner->transform().localPosition().x, 450.0f, 0.1f);
    rt.Advance(15);
    EXPECT_NEAR(banner->transform().localPosition().x, 0.0f, 1e-3f);
    rt.Advance(60);  // resting
    EXPECT_NEAR(banner->transform().localPosition().x, 0.0f, 1e-3f);
    // 15 + 15 + 60 + 12 = 102 frames, which is exactly 1.7 s.
    rt.Advance(12);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(banner->transform().localPosition().x, -900.0f);
    EXPECT_EQ(TweenModule::Of(rt).activeCount(), 0);
}

TEST(TweenTest, JoinPlaysTogetherAndALoopingSequenceRewinds) {
    Runtime rt;
    GameObject* a = rt.scene().CreateObject("a");
    auto* img = a->AddComponent<FadeTarget>();
    int steps = 0;
    Sequence s = MakeSequence();
    // Join starts the fade together with the move before it, so one loop lasts 0.5 s and not 1 s.
    // The callback appended after them runs at the end of every loop.
    s.Append(DOLocalMove(a->transform(), Vector2{1, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(DOFade(*img, 0.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++steps; });
    s.SetLoops(2);
    rt.Advance(15);
    EXPECT_NEAR(a->transform().localPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(img->color().a, 0.5f, 1e-3f);
    rt.Advance(21);  // 0.6 s: into the second loop, started over from the start values
    EXPECT_EQ(steps, 1);
    // 36 frames are 0.6 s, 0.1 s into the second loop and a fifth of its length: x is 0.2 and
    // alpha 1 - 0.2 = 0.8. Both targets must have been rewound for this.
    EXPECT_NEAR(a->transform().localPosition().x, 0.2f, 1e-3f);
    EXPECT_NEAR(img->color().a, 0.8f, 1e-3f);
    rt.Advance(30);
    EXPECT_EQ(steps, 2);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1.0f);
}

TEST(TweenTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so the curves must stay contiguous between Linear and OutBounce;
    // one placed after OutBounce would not be visited.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutBounce); ++e) {
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f, 1e-6f) << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f, 1e-6f) << e;
    }
    // An ease-out curve is ahead of linear at half time: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_GT(EaseValue(Ease::OutQuad, 0.5f), 0.5f);
}
