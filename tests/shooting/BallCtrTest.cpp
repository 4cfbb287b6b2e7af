// Balls: speed keeping and the turn of horizontal flight, the damage multiplier, hits on
// blocks and bosses (score, sound, squeeze, count), and the recycle border through real
// contacts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/audio/AudioName.h"
#include "tests/shooting/ShootingTestKit.h"

using namespace engine;
using shootingtest::Field;
using shootingtest::kStepX;

namespace {

/// Counts the raises of ScoreNumShow.
class ScoreListener : public Component {
    BS_COMPONENT(ScoreListener)
public:
    // Counts calls rather than storing a flag, so a hit that raised the event twice would show up
    // as 2.
    int raised = 0;
    void OnScore() { ++raised; }
};

class BallTest : public ::testing::Test {
protected:
    // Only gameObject is filled in, which lets a test call OnCollisionEnter directly, with no
    // colliders and no physics step. Blocks from MakeBlock have no collider by default, so these
    // calls are their only hits.
    Collision Touch(GameObject* other) {
        Collision c;
        c.gameObject = other;
        return c;
    }
    // googletest builds a new fixture for each test, and Field resets the singletons when made and
    // when destroyed, so scores, ball counts and pools do not carry over.
    Field f;
};

// Counter-clockwise from the positive x axis, between -180 and 180. Flight straight left reads
// 180.
float DegreesOf(Vector2 v) {
    return std::atan2(v.y, v.x) * kRad2Deg;
}

}  // namespace

TEST_F(BallTest, EveryPhysicsStepSetsTheBallSpeed) {
    // The start speed is 5, so reaching 12.5 scales (3, 4) by 2.5 to (7.5, 10) and keeps the
    // direction.
    BallCtr* ball = f.MakeBall({0, 0}, {3.0f, 4.0f});
    f.rt.Advance(1, 50.0);  // one fixed step
    Vector2 v = ball->rigi->velocity();
    EXPECT_NEAR(v.Magnitude(), 12.5f, 1e-4f);
    EXPECT_NEAR(DegreesOf(v), DegreesOf({3, 4}), 1e-3f);
    f.gm->ballSpeed = 25.0f;  // a speed buff reaches balls already in flight
    f.rt.Advance(1, 50.0);
    EXPECT_NEAR(ball->rigi->velocity().Magnitude(), 25.0f, 1e-3f);
}

TEST_F(BallTest, ExactlyHorizontalFlightTurnsClockwiseByOneToNineDegrees) {
    struct Case {
        Vector2 v;
        float baseDegrees;
    } cases[] = {{{5.0f, 0.0f}, 0.0f}, {{-7.0f, 0.0f}, 180.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseDegrees);
        for (int seed = 0; seed < 20; ++seed) {
            Random::Seed(static_cast<uint64_t>(seed));
            BallCtr* ball = f.MakeBall({0, 0}, c.v);
            f.rt.Advance(1, 50.0);  // one fixed step: its speed is kept before the world moves
            Vector2 v = ball->rigi->velocity();
            EXPECT_NEAR(v.Magnitude(), 12.5f, 1e-4f);
            // Clockwise: a ball moving right dips, a ball moving left rises.
            float turned = c.baseDegrees == 0.0f ? -DegreesOf(v) : 180.0f - DegreesOf(v);
            EXPECT_GE(turned, 1.0f - 1e-3f);
            EXPECT_LE(turned, 9.0f + 1e-3f);
            EXPECT_NEAR(turned, std::round(turned), 1e-3f);  // whole degrees
            EXPECT_EQ(c.baseDegrees == 0.0f ? v.y < 0 : v.y > 0, true);
            Destroy(ball->gameObject());
        }
    }
    // Barely off horizontal is left alone.
    BallCtr* ball = f.MakeBall({0, 0}, {5.0f, 0.01f});
    f.rt.Advance(1, 50.0);
    EXPECT_NEAR(DegreesOf(ball->rigi->velocity()), DegreesOf({5.0f, 0.01f}), 1e-4f);
    EXPECT_NEAR(ball->rigi->velocity().Magnitude(), 12.5f, 1e-4f);
}

TEST_F(BallTest, BallAtRestIsTakenOutOfPlayAndFreesItsSlot) {
    BallCtr* ball = f.MakeBall({0, 0}, {0.0f, 0.0f});
    Ref<GameObject> go = ball->gameObject();
    f.gm->ShootBallCount = 3;
    f.rt.Advance(1, 50.0);
    EXPECT_FALSE(go);
    EXPECT_EQ(f.gm->ShootBallCount, 2);
}

TEST_F(BallTest, RotationMatrixTurnsClockwise) {
    struct Case {
        Vector2 v;
        float angle;
        Vector2 expected;
    } cases[] = {
        {{1, 0}, 90, {0, -1}},
        {{0, 1}, 90, {1, 0}},
        {{-2, 0}, 30, {-2 * std::cos(0.5235988f), 2 * std::sin(0.5235988f)}},
        {{3, 4}, 0, {3, 4}},
    };
    // The clockwise turn gives x cos + y sin and y cos - x sin. For (-2, 0) at 30 degrees that is
    // about (-1.732, 1).
    for (const Case& c : cases) {
        Vector2 r = BallCtr::RotationMatrix(c.v, c.angle);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.angle;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.angle;
    }
}

TEST_F(BallTest, FireOffsetRoundsHalvesToEvenAndIsAtLeastOne) {
    struct Case {
        float speed;
        int count;
        float near;
        int expected;
    } cases[] = {
        {12.5f, 20, 100.0f, 2},    // 2.5 -> 2
        {12.5f, 4, 100.0f, 1},     // 0.5 -> 0 -> raised to 1
        {12.5f, 12, 100.0f, 2},    // 1.5 -> 2
        {12.5f, 28, 100.0f, 4},    // 3.5 -> 4
        {12.5f, 30, 100.0f, 4},    // 3.75
        {12.5f, 4, 1000.0f, 1},    // far lines never go below 1
        {25.0f, 150, 100.0f, 38},  // 37.5 -> 38
    };
    // The expected values follow speed * count / near: 12.5 * 20 / 100 = 2.5, and the tie goes to
    // the even 2, while 37.5 goes up to the even 38.
    for (const Case& c : cases)
        EXPECT_EQ(BallCtr::FireOffsetFor(c.speed, c.count, c.near), c.expected)
            << c.speed << " " << c.count << " " << c.near;
}

TEST_F(BallTest, BlockHitScoresTheWholeDamageAndLowersTheCountAfterTheSqueeze) {
    f.MakeLauncher({0.0f, -6.0f});
    f.rt.Advance(1);
    auto* listener = f.rt.scene().CreateObject("listener")->AddComponent<ScoreListener>();
    QEventSingleton::Instance()->AddEvent(EventName::ScoreNumShow, listener,
                                          &ScoreListener::OnScore);
    f.gm->firepower = 3;
    f.gm->maxShootBallCount = 20;  // FireOffset 2 with no lines (Near 100)
    Block* block = f.MakeBlock({0, 2}, 100);
    block->gameObject()->transform().SetLocalScale({0.3f, 0.3f});  // whatever it was before
    BallCtr* ball = f.MakeBall({0, 0}, {0, 1});
    AudioPlayCapture plays;
    ball->OnCollisionEnter(Touch(block->gameObject()));
    // Firepower 3 times the offset 2. The score is added at contact, while the block's count waits
    // for the squeeze.
    EXPECT_EQ(f.gm->currentScore, 6);
    EXPECT_EQ(listener->raised, 1);
    EXPECT_EQ(plays.Count(AudioPath::Baseball2), 1);
    EXPECT_EQ(block->Count(), 100);  // not until the squeeze completes
    f.rt.Advance(1);
    // The squeeze aims at 0.9 * kStepX, about 1.049, which is above the 0.3 set earlier, so here
    // the block grows toward it.
    EXPECT_LT(block->transform().localScale().x, kStepX * 0.9f + 1e-4f);
    EXPECT_GT(block->transform().localScale().x, 0.3f);
    f.rt.Advance(2);  // 0.05 s: the squeeze (0.03 s) is over
    EXPECT_EQ(block->Count(), 94);
    f.rt.Advance(3);
    // The block ends at the grid size, not at the scale it had before the hit, so overlapping
    // squeezes cannot leave it shrunken.
    EXPECT_NEAR(block->transform().localScale().x, kStepX, 1e-5f);
    EXPECT_NEAR(block->transform().localScale().y, kStepX, 1e-5f);

    // A hit bigger than what is left still scores in full.
    Block* small = f.MakeBlock({2, 2}, 1);
    f.gm->firepower = 10;
    ball->OnCollisionEnter(Touch(small->gameObject()));
    // 10 * 2 = 20 on top of the earlier 6, although the block held only 1.
    EXPECT_EQ(f.gm->currentScore, 26);
}

TEST_F(BallTest, TwoHitsWithinTheSqueezeBothTakeTheirDamage) {
    Block* block = f.MakeBlock({0, 2}, 50);
    BallCtr* a = f.MakeBall({0, 0}, {0, 1});
    BallCtr* b = f.MakeBall({1, 0}, {0, 1});
    f.gm->firepower = 4;
    a->OnCollisionEnter(Touch(block->gameObject()));
    f.rt.Advance(1);  // 1/60 s later the second ball arrives
    b->OnCollisionEnter(Touch(block->gameObject()));
    f.rt.Advance(1);
    // Two frames make 0.033 s, past the first squeeze's 0.03 s. The second began a frame later and
    // ends near 0.047 s, so its 4 is still pending.
    EXPECT_EQ(block->Count(), 46);  // the first squeeze is done
    f.rt.Advance(2);
    EXPECT_EQ(block->Count(), 42);  // and then the second
    EXPECT_EQ(f.gm->currentScore, 8);
}

TEST_F(BallTest, BossIsSqueezedToTwiceTheBlockScale) {
    Block* boss = f.MakeBlock({0, 2}, 500, 1000, "Boss");
    boss->transform().SetLocalScale({2.0f * kStepX, 2.0f * kStepX});
    BallCtr* ball = f.MakeBall({0, 0}, {0, 1});
    ball->OnCollisionEnter(Touch(boss->gameObject()));
    float least = 1e9f;
    for (int i = 0; i < 3; ++i) {
        f.rt.Advance(1);
        least = std::min(least, boss->transform().localScale().x);
    }
    // The scale is read once per frame and the lowest point can fall between two reads, hence the
    // wide tolerance.
    EXPECT_NEAR(least, 2.0f * kStepX * 0.9f, 0.02f);
    f.rt.Advance(3);
    EXPECT_NEAR(boss->transform().localScale().x, 2.0f * kStepX, 1e-5f);
    EXPECT_EQ(boss->Count(), 499);
}

TEST_F(BallTest, BlockBrokenBeforeItsSqueezeEndsIsLeftAlone) {
    Block* block = f.MakeBlock({0, 2}, 50);
    BallCtr* ball = f.MakeBall({0, 0}, {0, 1});
    ball->OnCollisionEnter(Touch(block->gameObject()));
    // Destroyed with the squeeze still pending, so its completion must cope with a missing block.
    // The point scored at contact stays.
    Destroy(block->gameObject());
    f.rt.Advance(4);  // the completion finds nothing and does nothing
    EXPECT_EQ(f.gm->currentScore, 1);
}

TEST_F(BallTest, WallsOnlyBounceAndCountNothing) {
    // The wall shares layer 11 with the blocks but is tagged "Untagged" and has no Block
    // component.
    GameObject* wall = f.MakeBox("Wall", {4.75f, 0}, {0.5f, 17});
    BallCtr* ball = f.MakeBall({0, 0}, {1, 0});
    AudioPlayCapture plays;
    ball->OnCollisionEnter(Touch(wall));
    EXPECT_EQ(f.gm->currentScore, 0);
    EXPECT_EQ(plays.Count(AudioPath::Baseball2), 0);
}

TEST_F(BallTest, RecycleBorderReturnsTheBallAndTheLauncherFiresAReplacement) {
    // A border just above the launcher: every ball comes straight back.
    BatteryCtr* bat = f.MakeLauncher({0.0f, -6.0f});
    f.MakeBox("Border", {0.0f, -4.0f}, {9.0f, 0.5f}, "RecycleBorder", 0);
    // Set before Reset, which fires the first ball at once. With a cap of 1, a replacement can
    // leave only after the ball in play has been returned.
    f.gm->maxShootBallCount = 1;
    bat->Reset();
    f.rt.Advance(1);
    GameObject* ball = QPoolSingleton::Instance()->GetAllGo("BallPool").front();
    int launches = 0;
    float lastY = ball->transform().position().y;
    for (int i = 0; i < 60; ++i) {
        f.rt.Advance(1);
        EXPECT_LE(f.gm->ShootBallCount, 1);
        float y = ball->transform().position().y;
        // At 12.5 units per second a ball covers about 0.21 in a frame, so flight or a bounce
        // cannot drop it by 0.5. Only the jump back to the muzzle can.
        if (y < lastY - 0.5f) ++launches;  // back at the muzzle: returned and fired again
        lastY = y;
    }
    // The border's lower edge is 1.25 above the muzzle, roughly 0.1 s of flight, so one second
    // leaves ample room for three launches.
    EXPECT_GE(launches, 3);  // the same ball went out again and again
    // Still one object in the pool, so the pointer taken before the loop followed the same ball
    // throughout.
    EXPECT_EQ(QPoolSingleton::Instance()->GetAllGo("BallPool").size(), 1u);
    EXPECT_GE(f.gm->ShootBallCount, 0);
}

TEST_F(BallTest, SetSpriteShowsTheBallSkin) {
    BallCtr* ball = f.MakeBall({0, 0}, {0, 1});
    // The number becomes the suffix of the sprite path, so 3 selects "UI/ball3".
    ball->SetSprite(3);
    EXPECT_EQ(ball->GetComponent<SpriteRenderer>()->sprite, "UI/ball3");
}
