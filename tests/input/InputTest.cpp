// The input state as game code reads it, frame by frame.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"

using namespace engine;

namespace {

/// Records what Input said in each Update.
class Probe : public Component {
    BS_COMPONENT(Probe)
public:
    // Each frame adds its letters and then a dot, so a dot with no letter before it is a frame in
    // which nothing was reported.
    std::string trace;
    void Update() override {
        trace += Input::GetMouseButtonDown(0) ? "D" : "";
        trace += Input::GetMouseButton(0) ? "h" : "";
        trace += Input::GetMouseButtonUp(0) ? "U" : "";
        trace += Input::GetKeyDown(KeyCode::Escape) ? "E" : "";
        trace += Input::GetKeyDown(KeyCode::T) ? "T" : "";
        trace += ".";
    }
};

}  // namespace

TEST(InputTest, InjectedTapIsDownHeldThenUpOnConsecutiveFrames) {
    Runtime rt;
    rt.AddModule<InputModule>();
    auto* p = rt.scene().CreateObject("probe")->AddComponent<Probe>();
    Input::InjectPointerDown({100, 200});
    EXPECT_FALSE(Input::GetMouseButton(0));  // applied at the next frame, not now
    rt.Advance(1);
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));
    Input::InjectPointerMove({120, 220});
    rt.Advance(1);
    EXPECT_EQ(Input::mousePosition(), (Vector2{120, 220}));
    Input::InjectPointerUp({130, 230});
    rt.Advance(2);
    // Four frames: pressed and held, held only, released, idle. The press frame counts as held
    // too, the release frame does not, and the second frame of the last Advance shows that the
    // release lasts one frame.
    EXPECT_EQ(p->trace, "Dh.h.U..");
    EXPECT_EQ(Input::mousePosition(), (Vector2{130, 230}));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST(InputTest, KeysLastOneFrameAndBackKeyIsEscape) {
    Runtime rt;
    auto& in = rt.AddModule<InputModule>();
    auto* p = rt.scene().CreateObject("probe")->AddComponent<Probe>();
    Input::InjectKey(KeyCode::Escape);
    rt.Advance(2);
    // InjectKey needs no matching release, unlike QueueKey below, which keeps the key held until
    // it is queued with false.
    Input::InjectKey(KeyCode::T);
    rt.Advance(1);
    // A held key (as SDL reports it) is down only on its first frame.
    in.QueueKey(KeyCode::Escape, true);
    rt.Advance(2);
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    in.QueueKey(KeyCode::Escape, false);
    rt.Advance(1);
    // Six frames: Escape, nothing, T, Escape going down, Escape still held, Escape released.
    // GetKeyDown stays silent in the last two.
    EXPECT_EQ(p->trace, "E..T.E...");
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(InputTest, WithoutAModuleEverythingIsIdleAndInjectionIsDropped) {
    Runtime rt;
    LogCapture log;
    Input::InjectPointerDown({1, 1});
    rt.Advance(1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Without the module the injected press is lost with a warning and no crash, and the button
    // still reads as up.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "without an input module"));
}
