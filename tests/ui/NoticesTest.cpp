// Notices: a card raised once per id, shown in turn, taken away by a tap or after its time,
// and letting presses beside it through to the game.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Notices.h"
#include "tests/ui/UITestScene.h"

using namespace engine;

namespace {

std::vector<std::string> States(NoticeModule& notices) {
    std::vector<std::string> out;
    for (const auto& n : notices.State())
        out.push_back(n["id"].get<std::string>() + ":" + n["state"].get<std::string>());
    return out;
}

}  // namespace

TEST(NoticesTest, EachIdIsToldOnceInTurnAndGoesOnATapOrAfterItsTime) {
    uitest::UIScene s;
    NoticeModule& notices = NoticeModule::Of(s.rt);
    EXPECT_TRUE(notices.Raise("storage", {"无法保存进度", "Progress cannot be saved", "why"}));
    EXPECT_FALSE(notices.Raise("storage", {"again", "again", "again"}));  // told once
    EXPECT_TRUE(notices.Raise("network", {"网络", "Network", "down"}));
    EXPECT_EQ(notices.card(), nullptr);  // made at the end of the frame
    s.rt.Advance(1);
    ASSERT_NE(notices.card(), nullptr);
    EXPECT_EQ(States(notices), (std::vector<std::string>{"storage:showing", "network:waiting"}));
    s.rt.Advance(30);  // slid in by now

    // A press beside the card reaches what lies below it.
    int below = 0;
    auto* under = s.ImageRect("btnBelow", s.root(), {1080, 400}, {0, -600});
    under->SetRaycastTarget(true);
    under->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++below; });
    s.Tap(s.Centre("btnBelow"));
    EXPECT_EQ(below, 1);
    EXPECT_NE(notices.card(), nullptr);

    s.Tap(s.Centre(NoticeModule::kCloseButton));
    EXPECT_EQ(below, 1);
    s.rt.Advance(1);
    EXPECT_EQ(States(notices), (std::vector<std::string>{"storage:done", "network:showing"}));

    // The next one goes by itself after its time, on real time (a paused game too).
    Time::SetTimeScale(0);
    s.rt.Advance(static_cast<int>(NoticeModule::kShowSeconds * 60) + 2);
    Time::SetTimeScale(1);
    EXPECT_EQ(notices.card(), nullptr);
    EXPECT_EQ(States(notices), (std::vector<std::string>{"storage:done", "network:done"}));
    EXPECT_EQ(s.rt.scene().Find(NoticeModule::kCardName), nullptr);
}
