// The root canvas over the camera view and anchored layout at several phone aspects.
#include <gtest/gtest.h>

#include "tests/ui/UITestScene.h"

using namespace engine;
using uitest::UIScene;

namespace {

/// A rect's corners in window pixels: left, top, right, bottom.
struct PixelBox {
    float left, top, right, bottom;
};

// Maps two opposite corners of the local rect through the world to the window. Local y grows
// upwards and window y downwards, so the top comes from the upper right corner and the bottom from
// the lower left one.
PixelBox BoxOf(GameObject* go) {
    const Transform& t = go->transform();
    float x, y, w, h;
    t.LocalRect(x, y, w, h);
    CameraView v = CameraView::Current();
    Vector2 bl = v.WorldToScreen(t.TransformPoint({x, y}));
    Vector2 tr = v.WorldToScreen(t.TransformPoint({x + w, y + h}));
    return {bl.x, tr.y, tr.x, bl.y};
}

}  // namespace

TEST(LayoutTest, StretchedPanelFillsAndBottomButtonStaysAtTheBottom) {
    struct Case {
        int width, height;
        float canvasHeight;
    };
    // The canvas is 1080 units wide at each aspect and its height follows: 1080 * 960 / 540 =
    // 1920, 1080 * 960 / 720 = 1440, 1080 * 1170 / 540 = 2340.
    for (Case c : {Case{540, 960, 1920}, Case{720, 960, 1440}, Case{540, 1170, 2340}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UIScene s(c.width, c.height);
        s.camera->transform().SetPosition({3, -2});  // the canvas follows the camera
        s.canvas->UpdateLayout();
        EXPECT_NEAR(s.canvas->transform().RectSize().x, 1080, 1e-2);
        EXPECT_NEAR(s.canvas->transform().RectSize().y, c.canvasHeight, 0.5);

        GameObject* panel = s.Rect("panel", s.root(), {0, 0});
        // The rect is created with size 0 x 0, so with the anchors on opposite corners of the
        // parent its whole extent comes from the anchors.
        panel->transform().rect()->anchorMin = {0, 0};
        panel->transform().rect()->anchorMax = {1, 1};
        PixelBox p = BoxOf(panel);
        EXPECT_NEAR(p.left, 0, 0.05);
        EXPECT_NEAR(p.top, 0, 0.05);
        EXPECT_NEAR(p.right, c.width, 0.05);
        EXPECT_NEAR(p.bottom, c.height, 0.05);

        // 40 units above the bottom edge, 400 x 120, centred horizontally.
        GameObject* btn = s.Rect("btn", s.root(), {400, 120}, {0, 40}, {0.5f, 0.0f});
        // With the pivot on the bottom edge, the offset of 40 is the gap below the button. A
        // centred pivot would put that edge at 40 - 60 = -20, below the window.
        btn->transform().rect()->pivot = {0.5f, 0.0f};
        const float width = static_cast<float>(c.width), height = static_cast<float>(c.height);
        // For the 540 x 960 window this is 0.5, so the button's bottom is at 960 - 20 = 940 and
        // its top at 960 - 80 = 880.
        float px = width / 1080.0f;  // pixels per UI unit when matching width
        PixelBox b = BoxOf(btn);
        EXPECT_NEAR(b.bottom, height - 40 * px, 0.05);
        EXPECT_NEAR(b.top, height - 160 * px, 0.05);
        EXPECT_NEAR((b.left + b.right) * 0.5f, width * 0.5f, 0.05);
    }
}

TEST(LayoutTest, OneUiUnitIsTheWorldWidthOver1080) {
    UIScene s;
    s.camera->orthographicSize = 8;
    s.canvas->UpdateLayout();
    // orthographicSize is half the view's height: 8 gives 16 world units high and 16 * 540 / 960 =
    // 9 wide. One UI unit is then 9 / 1080 of a world unit, and 540 units reach 4.5.
    float worldWidth = 16.0f * 540.0f / 960.0f;
    EXPECT_NEAR(s.canvas->scaleFactor(), worldWidth / 1080.0f, 1e-6);
    // A UI object's world position: 540 units right of the centre is the view's right edge.
    GameObject* edge = s.Rect("edge", s.root(), {10, 10}, {540, 0});
    EXPECT_NEAR(edge->transform().position().x, worldWidth * 0.5f, 1e-4);
}

TEST(CameraTest, ScreenAndWorldRoundTrip) {
    UIScene s;
    s.camera->transform().SetPosition({1, 2});
    s.camera->orthographicSize = 5;
    // Corners and centre: origin top left, y down.
    EXPECT_NEAR(s.camera->ScreenToWorldPoint({0, 0}).x, 1 - 5 * 540.0f / 960.0f, 1e-5);
    // The camera stands at y = 2 with a half height of 5, so window row 0 is world y 7 and row 960
    // is -3.
    EXPECT_NEAR(s.camera->ScreenToWorldPoint({0, 0}).y, 7, 1e-5);
    EXPECT_NEAR(s.camera->ScreenToWorldPoint({270, 480}).x, 1, 1e-5);
    EXPECT_NEAR(s.camera->ScreenToWorldPoint({270, 960}).y, -3, 1e-5);
    // Fractional pixels and points outside the window have to survive the round trip too, so
    // neither conversion may round or clamp.
    for (Vector2 px :
         {Vector2{0, 0}, Vector2{540, 960}, Vector2{13.5f, 700.25f}, Vector2{-20, 1200}}) {
        Vector2 back = s.camera->WorldToScreenPoint(s.camera->ScreenToWorldPoint(px));
        EXPECT_NEAR(back.x, px.x, 1e-3);
        EXPECT_NEAR(back.y, px.y, 1e-3);
    }
    EXPECT_NEAR(s.camera->aspect(), 0.5625f, 1e-6);
    EXPECT_EQ(Camera::main(), s.camera);
}

// Camera::main() gives an active, enabled camera tagged MainCamera, falls back to an untagged one,
// and is null when no usable camera is left. Each step changes one input to that choice and asks
// again, so an answer kept too long shows up at the step that should have replaced it.
TEST(CameraTest, MainPrefersTheTaggedCamera) {
    Runtime rt;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* other = rt.scene().CreateObject("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), other);
    GameObject* go = rt.scene().CreateObject("Main Camera");
    go->tag = "MainCamera";
    auto* tagged = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), tagged);
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), other);
    // The answer is kept between changes: every change that decides it is seen at once.
    go->SetActive(true);
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other);
    tagged->SetEnabled(true);
    EXPECT_EQ(Camera::main(), tagged);
    go->tag = "Untagged";
    EXPECT_EQ(Camera::main(), other);
    // The tag now sits on the former fallback. The two lines after the check swap the tags, so
    // both cameras carry it for a moment; nothing is asked in between.
    other->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), other);
    go->tag = "MainCamera";
    other->gameObject()->tag = "Untagged";
    EXPECT_EQ(Camera::main(), tagged);
    GameObject* hidden = rt.scene().CreateObject("hidden");
    hidden->SetActive(false);
    // The tagged camera's own object stays active here; it drops out because its new parent is
    // inactive, so a kept answer must also notice changes of parent and of an ancestor's state.
    go->transform().SetParent(&hidden->transform());
    EXPECT_EQ(Camera::main(), other);
    hidden->SetActive(true);
    EXPECT_EQ(Camera::main(), tagged);
    rt.scene().Destroy(go);  // gone for lookups at once, destroyed at the frame's end
    EXPECT_EQ(Camera::main(), other);
    rt.Frame(0.02);
    EXPECT_EQ(Camera::main(), other);
    rt.scene().DestroyImmediate(other->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // The last answer was null, and that must not be kept either once a new camera appears.
    GameObject* again = rt.scene().CreateObject("again");
    again->tag = "MainCamera";
    Camera* last = again->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), last);
}

// Root canvases are listed by sortingOrder, and equal orders by their place in the hierarchy,
// parents and earlier siblings first. A canvas counts as a root when no enabled canvas stands
// above it, so c under the plain holder object is one.
TEST(CanvasTest, RootCanvasesFollowOrderNestingAndState) {
    Runtime rt;
    Scene& scene = rt.scene();
    auto* a = scene.CreateObject("a")->AddComponent<Canvas>();
    auto* b = scene.CreateObject("b")->AddComponent<Canvas>();
    GameObject* holder = scene.CreateObject("holder");
    auto* c = scene.CreateObject("c", &holder->transform())->AddComponent<Canvas>();
    using List = std::vector<Canvas*>;
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{a, b, c}));
    // Moving the holder moves the canvas inside it: c now comes before a and b although its own
    // parent and order are unchanged.
    holder->transform().SetAsFirstSibling();
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{c, a, b}));
    a->sortingOrder = 5;  // a plain field: read on every call
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{c, b, a}));
    a->sortingOrder = 0;
    b->transform().SetParent(&a->transform());  // nested: drawn with its root
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{c, a}));
    EXPECT_FALSE(b->isRootCanvas());
    a->SetEnabled(false);  // a disabled canvas lets the walk reach the one below it
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{c, b}));
    a->SetEnabled(true);
    // Unlike a disabled canvas, an inactive object hides its whole subtree, so c is gone. b is
    // missing because a is enabled again and b is nested in it.
    holder->SetActive(false);
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{a}));
    holder->SetActive(true);
    // No frame runs before the check: an object waiting for destruction already leaves the list,
    // together with its children.
    scene.Destroy(holder);
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{a}));
    auto* d = scene.CreateObject("d")->AddComponent<Canvas>();
    EXPECT_EQ(Canvas::RootCanvasesInOrder(scene), (List{a, d}));
}
