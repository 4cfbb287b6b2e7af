// Blocks: the colour scale, the number, payouts when broken, break effects per skin, and the
// fail line that ends a run once.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/BlockSetCtr.h"
#include "tests/level/LevelWorld.h"

using level_test::LevelWorld;

namespace {

/// A line container holding the blocks made in it, like a generated line.
struct BlockFixture : ::testing::Test {
    LevelWorld w;
    // Points at the grid container that the creator made in SetUp; the fixture doesn't own it.
    engine::GameObject* line = nullptr;

    void SetUp() override {
        // LevelWorld starts in the opening-lines state (GameStart true, LineNum 0), so both are
        // overwritten here to make blocks as they appear in the middle of a wave.
        w.gm->GameStart = false;
        w.gm->LineNum = 5;
        w.creator->SetUpGrid(5);
        line = w.creator->gridContainer.get();
        line->AddComponent<BlockSetCtr>();
        // One value for each of the seven columns, filled in by hand because no test here calls
        // AllotBlockValue.
        w.creator->ValueList = {10, 10, 10, 10, 10, 10, 10};
    }
    // Slot is the column, counted from 0: slot 1 lies at 0.06 + 9/7, about 1.35 in the container.
    // The returned pointer is only good until the block's count reaches zero and a frame passes.
    Block* Make(int slot, SpecialType st) {
        w.creator->CreateBlock(slot, st,
                               {0.06f + static_cast<float>(slot) * LevelWorld::kPitch, 0, 0}, 5);
        // Relies on a new block being appended as the container's last child.
        return LevelWorld::BlocksOf(line).back();
    }
};

}  // namespace

TEST_F(BlockFixture, ColourStepsFollowTheShareOfTheLine) {
    Block* b = Make(0, SpecialType::none);
    const auto& skin = w.creator->blockColors;
    b->SetColors(skin, 10, 0);
    // count -> colour index for a line worth 10 (comparisons against 1, 2, 3.5 and 5).
    const std::pair<int, int> steps[] = {{6, 4}, {5, 4}, {4, 3}, {3, 2},
                                         {2, 2}, {1, 1}, {0, 0}, {-3, 0}};
    // The expected index is the number of thresholds the count has reached, equality included: 3
    // reaches 1 and 2, giving 2, while 5 reaches all four, giving 4. Zero and below reach none.
    for (auto [count, index] : steps) {
        b->Count(count);
        b->SetColors();
        EXPECT_EQ(b->Color(), skin[static_cast<size_t>(index)]) << "count " << count;
        EXPECT_EQ(b->number->color(), b->Color()) << "the number takes the block's colour";
    }
    // Count 1 of 10 needs only index 1, which three entries still hold, so white comes from the
    // length of the list and not from the index asked for.
    b->_colors.resize(3);  // a list too short for the scale draws white instead of failing
    EXPECT_EQ(b->GetColorFromCount(1, 10), engine::Color::white());
}

TEST_F(BlockFixture, NumberShowsTheShortenedCountButNotOnBuffs) {
    Block* plain = Make(0, SpecialType::star);
    Block* buff = Make(1, SpecialType::buff);
    plain->Count(12345);
    w.rt.Advance(1);
    EXPECT_EQ(plain->number->text(), "12.3k");
    EXPECT_EQ(buff->number->text(), "");
    // The star sits small under the number; the buff shows its own picture and aura.
    EXPECT_TRUE(plain->imgSpecial->enabled());
    EXPECT_EQ(plain->imgSpecial->sprite, "UI/imgStar");
    EXPECT_EQ(plain->imgSpecial->transform().rect()->sizeDelta, engine::Vector2(20, 20));
    EXPECT_EQ(plain->imgSpecial->transform().rect()->anchoredPosition, engine::Vector2(0, -25));
    EXPECT_EQ(buff->imgSpecial->sprite, Block::SpecialSprite(SpecialType::buff, buff->_buff));
    EXPECT_NE(buff->gameObject()->FindChild(Block::BuffAuraName(buff->_buff) + "(Clone)"), nullptr);
    Block* none = Make(2, SpecialType::none);
    // The extra ball has a pickup of its own, not the picture of a ball in flight.
    Block* ball = Make(3, SpecialType::ball);
    // The two new blocks get a frame of their own before their pictures are read.
    w.rt.Advance(1);
    EXPECT_FALSE(none->imgSpecial->enabled());
    EXPECT_EQ(ball->imgSpecial->sprite, "UI/imgAddBall");
    // A matching name alone would not show that the picture can be loaded.
    EXPECT_NE(engine::Sprites::Get(ball->imgSpecial->sprite), nullptr);
    for (int skin = 0; skin < 6; ++skin)
        EXPECT_NE(ball->imgSpecial->sprite, "UI/ball" + std::to_string(skin));
    EXPECT_EQ(ball->imgSpecial->transform().rect()->sizeDelta, engine::Vector2(20, 20));
}

TEST_F(BlockFixture, BreakingPaysWhatTheBlockCarries) {
    Block* star = Make(0, SpecialType::star);
    Block* ball = Make(1, SpecialType::ball);
    Block* buff = Make(2, SpecialType::buff);
    Block* plain = Make(3, SpecialType::none);
    // Fixes the kind of buff, so that the event value 2 and the firepower going from 3 to 6 can be
    // predicted.
    buff->_buff = BuffType::BuffFirePower;
    w.gm->firepower = 3;
    w.rt.Advance(1);
    for (Block* b : {star, ball, buff, plain}) b->Count(0);
    // The reference is taken while the block still lives. It turns false once the object is
    // destroyed, which the raw Block pointer could not tell.
    engine::Ref<engine::GameObject> starGo = star->gameObject();
    w.rt.Advance(1);
    EXPECT_FALSE(starGo) << "a block at zero is gone after its frame";
    EXPECT_EQ(LevelWorld::BlocksOf(line).size(), 0u);
    EXPECT_EQ(w.gm->currentStar, 1);
    // The ball block adds one to the 4 balls that LevelWorld starts with.
    EXPECT_EQ(w.gm->maxShootBallCount, 5);
    EXPECT_EQ(w.events["CoinsNumShow"], 1);
    EXPECT_EQ(w.events["UpdateBallCount"], 1);
    ASSERT_EQ(w.events.breathValues.size(), 1u);
    EXPECT_EQ(w.events.breathValues[0], 2.0f);
    EXPECT_EQ(w.gm->bt1, BuffType::BuffFirePower);
    EXPECT_EQ(w.gm->firepower, 6) << "the 8-second firepower buff runs";
    EXPECT_EQ(w.rt.vibrations(), 1) << "only the buff vibrates";
}

TEST_F(BlockFixture, BossPaysThreeStarsNotOnePlusThree) {
    w.gm->LineNum = 12;
    // The boss spans two columns and two rows, so its position falls on halves: 2.5 pitches across
    // puts it over columns 2 and 3, and half a pitch up puts it between rows 0 and 1.
    w.creator->CreateBoss({0.06f + 2.5f * LevelWorld::kPitch, 0.5f * LevelWorld::kPitch, 0}, 40);
    Block* boss = LevelWorld::BlocksOf(line).back();
    EXPECT_EQ(boss->gameObject()->tag, "Boss");
    EXPECT_EQ(boss->_st, SpecialType::star) << "it shows the star picture";
    EXPECT_NEAR(boss->transform().localScale().x, 2 * LevelWorld::kStepX, 1e-5);
    w.rt.Advance(1);
    // A strong hit can carry the count past zero, so a negative count must break the block just as
    // zero does.
    boss->Count(-4);
    w.rt.Advance(1);
    EXPECT_EQ(w.gm->currentStar, 3);
    EXPECT_EQ(w.events["CoinsNumShow"], 1);
    EXPECT_EQ(w.rt.vibrations(), 1);
}

TEST_F(BlockFixture, BreakEffectPerSkin) {
    Block* b = Make(0, SpecialType::none);
    const std::pair<int, int> effectOf[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                            {5, 5}, {6, 4}, {7, 2}, {8, 3}};
    for (auto [skin, effect] : effectOf) {
        b->SetEffect(skin);
        // Compares pointers, so loading the same path twice has to return the same prefab.
        EXPECT_EQ(b->effectTemplate.get(),
                  engine::Resources::LoadPrefab("Prefabs/Effects/Effect_" + std::to_string(effect)))
            << "skin " << skin;
        ASSERT_TRUE(b->effectTemplate) << "skin " << skin;
    }
    // The loop ended on skin 8, which uses effect 3, so that is the template which must remain.
    b->SetEffect(9);  // no such skin: the effect stays
    EXPECT_EQ(b->effectTemplate.get(), engine::Resources::LoadPrefab("Prefabs/Effects/Effect_3"));
}

TEST_F(BlockFixture, SkinThreeEffectKeepsItsColoursSkinEightIsTinted) {
    const auto& skin = SetColor::DefaultColors(8);
    auto burstColour = [&](int serial) {
        // Slot 0 can be used again on each call because the block made there before has already
        // been broken.
        Block* b = Make(0, SpecialType::none);
        w.rt.Advance(1);
        b->SetColors(skin, 10, serial);
        b->Count(0);
        w.rt.Advance(1);
        engine::GameObject* effect = w.rt.scene().Find("Effect_3(Clone)");
        EXPECT_NE(effect, nullptr);
        // A fatal assertion can't be used in a lambda that returns a value, so a missing effect is
        // reported above and a default colour is returned.
        engine::Color c =
            effect ? effect->GetComponent<engine::ParticleSystem>()->startColor : engine::Color();
        // The search goes by name only, so an effect left over from the first call could be taken
        // for the second one's.
        if (effect) w.rt.scene().DestroyImmediate(effect);
        return c;
    };
    const engine::Color own = engine::Resources::LoadPrefab("Prefabs/Effects/Effect_3")
                                  ->GetComponent<engine::ParticleSystem>()
                                  ->startColor;
    EXPECT_EQ(burstColour(3), own);
    engine::Color tinted = burstColour(8);
    // Either end of the skin's colour list is accepted, since the test does not fix which one is
    // drawn.
    EXPECT_TRUE(tinted == skin.front() || tinted == skin.back());
}

TEST_F(BlockFixture, FailLineEndsTheRunOnce) {
    engine::GameObject* failLine = w.rt.scene().CreateObject("FailLine");
    failLine->tag = "FailLine";
    failLine->transform().SetPosition({0, -7});
    auto* trigger = failLine->AddComponent<engine::BoxCollider2D>();
    // At 20 units wide the trigger reaches past both sides of the 9-unit screen, so no column can
    // miss it.
    trigger->SetSize({20, 0.1f});
    trigger->SetIsTrigger(true);
    for (int slot = 0; slot < 3; ++slot) Make(slot, SpecialType::none);
    line->transform().SetPosition({-3.92f, -5.0f});
    w.gm->blockSetSpeed = 3.0f;  // reaches the line within a second
    // The 2 units from -5 to -7 take 2/3 s at speed 3, about 40 frames, so 90 leaves room and the
    // loop still ends if nothing is hit.
    for (int frame = 0; frame < 90 && !w.gm->isCol; ++frame) w.rt.Advance(1);
    ASSERT_TRUE(w.gm->isCol);
    EXPECT_EQ(w.gm->gameState, GameState::failed);
    EXPECT_EQ(w.gm->blockSetSpeed, 0.0f);
    EXPECT_EQ(w.rt.vibrations(), 1) << "three blocks crossed together, one failure";
    // A revived run moving through the line again fails once more, and only once.
    w.gm->isCol = false;
    w.gm->gameState = GameState::playing;
    line->transform().SetPosition({-3.92f, -5.0f});
    // The failure left the speed at 0, so the blocks rest above the trigger for two frames and the
    // next crossing counts as a new entry.
    w.rt.Advance(2);
    w.gm->blockSetSpeed = 3.0f;
    for (int frame = 0; frame < 90 && !w.gm->isCol; ++frame) w.rt.Advance(1);
    // The extra frames give the other two blocks time to raise a second failure, which would push
    // the total past 2.
    w.rt.Advance(30);
    EXPECT_EQ(w.rt.vibrations(), 2);
}
