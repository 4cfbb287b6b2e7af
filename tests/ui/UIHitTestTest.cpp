// The UI hit test: order of siblings and children, what is left out, layers, widget lookup.
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layers.h"
#include "engine/ui/Text.h"
#include "tests/ui/UITestScene.h"

using namespace engine;
using uitest::UIScene;

namespace {

// Lays overlapping rects on a test canvas and checks which of them the UI hit test reports at a
// window pixel, and in what order. NamesAt reduces a hit list to object names and keeps its order,
// front-most first, so one comparison covers both membership and order. Several tests aim at (270,
// 480), the centre of the default 540 x 960 window, where one UI unit is half a pixel. The last
// tests cover finding a widget's centre by name and the table of layer names.
std::vector<std::string> NamesAt(Vector2 px) {
    std::vector<std::string> out;
    for (const UIHit& h : UIHitTest::RaycastAll(px)) out.push_back(h.gameObject->name);
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(UIHitTestTest, LaterSiblingsAndChildrenAreHitFirst) {
    UIScene s;
    GameObject* panel = s.ImageRect("panel", s.root(), {800, 800})->gameObject();
    s.ImageRect("back", &panel->transform(), {400, 400});
    s.ImageRect("front", &panel->transform(), {400, 400});
    s.ImageRect("late", s.root(), {100, 100}, {300, 0});  // beside, not under the centre
    // Drawing order reversed: front comes after back, and both are drawn over the panel that holds
    // them.
    EXPECT_EQ(NamesAt({270, 480}), (Names{"front", "back", "panel"}));

    // Moving a sibling to the end puts it on top.
    panel->transform().Find("back")->SetAsLastSibling();
    EXPECT_EQ(NamesAt({270, 480}), (Names{"back", "front", "panel"}));
    // Outside every rect.
    EXPECT_TRUE(NamesAt({5, 5}).empty());
    // (300, 0) UI units from the centre is 150 px to the right.
    EXPECT_EQ(NamesAt({420, 480}), (Names{"late", "panel"}));
}

TEST(UIHitTestTest, InactiveDisabledNonTargetsAndNonBlockingGroupsAreLeftOut) {
    UIScene s;
    // All the rects made here cover the centre, so whatever is missing from the result is missing
    // because of its switch and not its place.
    s.ImageRect("base", s.root(), {800, 800});
    GameObject* inactive = s.ImageRect("inactive", s.root(), {400, 400})->gameObject();
    GameObject* parentOff = s.Rect("parentOff", s.root(), {400, 400});
    s.ImageRect("underInactiveParent", &parentOff->transform(), {400, 400});
    Image* disabled = s.ImageRect("disabled", s.root(), {400, 400});
    Image* noTarget = s.ImageRect("noTarget", s.root(), {400, 400});
    Text* label = s.Rect("label", s.root(), {400, 400})->AddComponent<Text>();
    label->SetRaycastTarget(false);
    GameObject* group = s.Rect("group", s.root(), {400, 400});
    auto* cg = group->AddComponent<CanvasGroup>();
    s.ImageRect("inGroup", &group->transform(), {400, 400});
    GameObject* alphaGroup = s.Rect("alphaGroup", s.root(), {400, 400});
    alphaGroup->AddComponent<CanvasGroup>()->alpha = 0.0f;  // invisible still blocks
    s.ImageRect("inAlphaGroup", &alphaGroup->transform(), {400, 400});

    // Five different ways out: the object itself, its parent, the component alone, the raycast
    // flag, and a group above it.
    inactive->SetActive(false);
    parentOff->SetActive(false);
    disabled->SetEnabled(false);
    noTarget->SetRaycastTarget(false);
    cg->blocksRaycasts = false;
    // The plain rects group and alphaGroup never appear, as they carry no graphic to be hit.
    EXPECT_EQ(NamesAt({270, 480}), (Names{"inAlphaGroup", "base"}));

    // Takes effect on the next query without a frame in between. inGroup then sits below
    // inAlphaGroup because its group is the earlier sibling.
    cg->blocksRaycasts = true;
    EXPECT_EQ(NamesAt({270, 480}), (Names{"inAlphaGroup", "inGroup", "base"}));
}

TEST(UIHitTestTest, ReportsLayersAndAnswersLayerQueries) {
    UIScene s;
    s.ImageRect("content", s.root(), {1080, 1920});
    // Centred 880 units above the middle and 160 high, the bar spans the top 80 pixels: y = 20
    // lies on it, y = 500 does not.
    GameObject* top = s.ImageRect("topBar", s.root(), {1080, 160}, {0, 880})->gameObject();
    top->layer = LayerNames::NameToLayer("TopUI");
    auto hits = UIHitTest::RaycastAll({270, 20});
    // ASSERT rather than EXPECT, since the lines below index into the list.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].layer, 8);
    // 5 is the layer the scene helper gives to each rect it makes.
    EXPECT_EQ(hits[1].layer, 5);
    EXPECT_TRUE(UIHitTest::IsOverLayer({270, 20}, LayerNames::kTopUI));
    EXPECT_FALSE(UIHitTest::IsOverLayer({270, 500}, LayerNames::kTopUI));

    // The pointer queries read the input's position of this frame.
    Input::InjectPointerDown({270, 20});
    // An injected press is applied when a frame runs, so the pointer queries would not see it
    // before this.
    s.rt.Advance(1);
    EXPECT_TRUE(UIHitTest::IsPointerOverLayer(LayerNames::kTopUI));
    EXPECT_TRUE(UIHitTest::IsPointerOverUI());
}

TEST(UIHitTestTest, WorldCarriedUiIsNeverHit) {
    UIScene s;
    // Made at the top of the scene and not under the canvas.
    GameObject* block = s.rt.scene().CreateObject("block");
    GameObject* num = s.rt.scene().CreateObject("txtNum", &block->transform());
    num->transform().MakeRect().sizeDelta = {100, 100};
    // 100 units at a scale of 0.01 make one world unit in the middle of the view. The text does
    // lie under the tested pixel, and is passed over only because no canvas is above it.
    num->transform().SetLocalScale({0.01f, 0.01f});
    num->AddComponent<Text>()->SetText("12");
    EXPECT_TRUE(UIHitTest::RaycastAll({270, 480}).empty());
}

TEST(UIHitTestTest, FindWidgetCentreTakesTheLastDrawnActiveObject) {
    UIScene s;
    s.ImageRect("btnStart", s.root(), {200, 100}, {-200, 0});
    s.ImageRect("btnStart", s.root(), {200, 100}, {200, 0});
    // Last in drawing order but inactive, so the second button must win until this one is switched
    // on.
    GameObject* hidden = s.ImageRect("btnStart", s.root(), {200, 100}, {0, 400})->gameObject();
    hidden->SetActive(false);
    GameObject* pivoted = s.Rect("corner", s.root(), {200, 100}, {0, 0}, {0, 0});
    pivoted->transform().rect()->pivot = {0, 0};

    Vector2 px;
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("btnStart", px));
    // The second button is 200 units right of the centre, which is 100 pixels.
    EXPECT_NEAR(px.x, 270 + 100, 1e-3);
    EXPECT_NEAR(px.y, 480, 1e-3);
    // The centre of the rect, not its pivot: bottom-left corner plus half the size.
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("corner", px));
    // 200 x 100 units are 100 x 50 pixels, so the centre is 50 to the right of the window's
    // bottom-left corner and 25 above it.
    EXPECT_NEAR(px.x, 50, 1e-3);
    EXPECT_NEAR(px.y, 960 - 25, 1e-3);
    EXPECT_FALSE(UIHitTest::FindWidgetCentre("nothing", px));
    hidden->SetActive(true);
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("btnStart", px));
    // Now the third button counts as the last drawn: 400 units up are 200 pixels, which gives y =
    // 280.
    EXPECT_NEAR(px.y, 480 - 200, 1e-3);
}

TEST(UIHitTestTest, LayerNamesTable) {
    struct Case {
        const char* name;
        int layer;
    };
    for (Case c : {Case{"Default", 0}, Case{"UI", 5}, Case{"TopUI", 8}, Case{"Reflect", 11}}) {
        // Checked in both directions, so that the two lookups cannot drift apart.
        EXPECT_EQ(LayerNames::NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(LayerNames::LayerToName(c.layer), c.name);
    }
    // An unknown name gives -1 and an unnamed layer an empty string; neither is an error.
    EXPECT_EQ(LayerNames::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerNames::LayerToName(30), "");
    // The unknown name adds no bit to the mask instead of shifting by -1: 256 + 2048 = 2304.
    EXPECT_EQ(LayerNames::GetMask({"TopUI", "Reflect", "Bogus"}), (1u << 8) | (1u << 11));
}
