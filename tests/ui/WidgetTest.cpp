// Buttons and toggles driven through the real input path (injected presses and releases).
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/ui/UITestScene.h"

using namespace engine;
using uitest::UIScene;

namespace {

// The listener holds a copy of the pointer, not of the count, so the caller's int has to outlive
// the last tap on the button.
Button* MakeButton(UIScene& s, const std::string& name, Vector2 pos, int* clicks) {
    Image* img = s.ImageRect(name, s.root(), {300, 120}, pos);
    auto* b = img->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

}  // namespace

TEST(ButtonTest, ClicksOnlyWhenPressedAndReleasedOverTheSameButton) {
    UIScene s;
    int a = 0, b = 0;
    MakeButton(s, "btnA", {0, 300}, &a);
    MakeButton(s, "btnB", {0, -300}, &b);
    // Buttons are placed in UI units from the canvas centre, but taps take window pixels, so the
    // points are looked up from the laid-out widgets.
    Vector2 pa = s.Centre("btnA"), pb = s.Centre("btnB");

    s.Tap(pa, pb);  // pressed on A, released on B
    // Neither count can go below zero, so a zero sum rules out a click on the pressed button and
    // on the one under the release.
    EXPECT_EQ(a + b, 0);
    s.Tap(pa, {10, 10});  // released over nothing
    EXPECT_EQ(a, 0);
    s.Tap(pa);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);

    // A press and a release applied in one frame still click.
    Input::InjectPointerDown(pb);
    Input::InjectPointerUp(pb);
    s.rt.Advance(1);
    // The count was still 0 before this frame, so exactly one click came from the pair.
    EXPECT_EQ(b, 1);
}

TEST(ButtonTest, NotInteractableOrInNonInteractableGroupClicksNothingAndSwallowsThePress) {
    UIScene s;
    int under = 0, top = 0;
    // Both buttons have the same place and size, so only their order decides who gets the press:
    // btnAbove is made later under the same parent and lies on top.
    Button* below = MakeButton(s, "btnBelow", {0, 0}, &under);
    Button* above = MakeButton(s, "btnAbove", {0, 0}, &top);
    (void)below;
    above->interactable = false;
    s.Tap(s.Centre("btnAbove"));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(under, 0);  // the top-most element takes the press even when it cannot click

    // The button's own flag goes back on first, so that the group alone can be what blocks the
    // next tap.
    above->interactable = true;
    auto* group = above->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    s.Tap(s.Centre("btnAbove"));
    EXPECT_EQ(top, 0);
    group->interactable = true;
    s.Tap(s.Centre("btnAbove"));
    // Exactly 1: the two blocked taps were dropped, not held back until the button could click
    // again.
    EXPECT_EQ(top, 1);
}

TEST(ButtonTest, PressOnALabelBelongsToItsButtonAndPressedStateEndsOnRelease) {
    UIScene s;
    int clicks = 0;
    Button* b = MakeButton(s, "btnPlay", {0, 0}, &clicks);
    GameObject* label = s.Rect("txtPlay", &b->transform(), {200, 60});
    label->AddComponent<Text>()->SetText("开始");

    // Injected by hand because Tap runs the press and release frames in one go, leaving no moment
    // to see the button held down.
    Input::InjectPointerDown(s.Centre("txtPlay"));
    s.rt.Advance(1);
    EXPECT_TRUE(b->isPressed());
    Input::InjectPointerUp(s.Centre("txtPlay"));
    s.rt.Advance(1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks, 1);
}

TEST(ButtonTest, ListenersRunInOrderAndAreNotCopiedWithTheButton) {
    UIScene s;
    std::vector<int> calls;
    Button* b = s.ImageRect("btn", s.root(), {300, 120})->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([&] { calls.push_back(1); });
    b->onClick.AddListener([&] { calls.push_back(2); });
    // Copied only after both listeners are added, so a count of 0 shows that copying leaves them
    // behind.
    GameObject* copy = s.rt.scene().Instantiate(b->gameObject(), s.root());
    EXPECT_EQ(copy->GetComponent<Button>()->onClick.listenerCount(), 0);
    // The copy shares the original's parent and position. Left active it could take the tap, and
    // with no listeners it would record nothing.
    copy->SetActive(false);
    s.Tap(s.Centre("btn"));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// The steps share one scene and each starts from the toggle states the last one left, so their
// order matters.
TEST(ToggleTest, ExclusiveGroupKeepsOneOnAndNotifiesChanges) {
    UIScene s;
    auto* group = s.Rect("group", s.root(), {1080, 400})->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        std::string name = "tog" + std::to_string(i);
        // Centres at -300, 0 and 300 with a width of 200 leave gaps of 100, so a tap at one centre
        // can't touch a neighbour.
        Image* img =
            s.ImageRect(name, s.root(), {200, 200}, {-300.0f + 300.0f * static_cast<float>(i), 0});
        auto* t = img->gameObject()->AddComponent<Toggle>();
        GameObject* check = s.Rect("check", &t->transform(), {50, 50});
        t->SetGraphic(check);
        t->SetGroup(group);
        // The name is captured by value because it ends with the loop pass, while the log outlives
        // the loop and is shared by reference.
        t->onValueChanged.AddListener(
            [&log, name](bool on) { log.push_back(name + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    EXPECT_TRUE(toggles[0]->graphic()->activeSelf());
    EXPECT_FALSE(toggles[1]->graphic()->activeSelf());

    s.Tap(s.Centre("tog1"));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->graphic()->activeSelf());
    EXPECT_TRUE(toggles[1]->graphic()->activeSelf());
    // The first entry comes from SetIsOn, which notifies just as a tap does. The tap then reports
    // the old toggle going off before the new one going on.
    EXPECT_EQ(log, (std::vector<std::string>{"tog0+", "tog0-", "tog1+"}));

    // The one that is on stays on when tapped again...
    s.Tap(s.Centre("tog1"));
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    // ...unless the group allows switching off.
    group->allowSwitchOff = true;
    s.Tap(s.Centre("tog1"));
    EXPECT_FALSE(group->AnyTogglesOn());

    // Without notification nothing is logged, but exclusivity still holds.
    log.clear();
    // The group starts with none on, so toggle 2 goes on first to give toggle 0 something to
    // switch off silently.
    toggles[2]->SetIsOnWithoutNotify(true);
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_TRUE(log.empty());
}

TEST(ToggleTest, CopiedGroupReferencesPointIntoTheCopy) {
    UIScene s;
    GameObject* panel = s.Rect("panel", s.root(), {1080, 400});
    // The group and the toggle both sit under the panel, so one Instantiate copies both ends of
    // the reference.
    auto* group = s.Rect("group", &panel->transform(), {10, 10})->AddComponent<ToggleGroup>();
    auto* t =
        s.ImageRect("tog", &panel->transform(), {100, 100})->gameObject()->AddComponent<Toggle>();
    t->SetGroup(group);
    GameObject* copy = s.rt.scene().Instantiate(panel, s.root());
    Toggle* ct = copy->transform().Find("tog")->gameObject()->GetComponent<Toggle>();
    // A plainly copied pointer would still name the original's group, tying the copied toggle to
    // the wrong panel.
    EXPECT_EQ(ct->group(),
              copy->transform().Find("group")->gameObject()->GetComponent<ToggleGroup>());
}
