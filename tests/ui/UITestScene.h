// A small UI test scene: a runtime with input, a main camera and a root canvas at a chosen
// window size, and helpers that make rect objects and tap them through the real input path.
#pragma once

#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIHitTest.h"

namespace uitest {

struct UIScene {
    engine::Runtime rt;
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;

    explicit UIScene(int width = 540, int height = 960) {
        engine::Screen::SetSize(width, height);
        rt.AddModule<engine::InputModule>();
        engine::GameObject* cam = rt.scene().CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        canvas = rt.scene().CreateObject("Canvas")->AddComponent<engine::Canvas>();
        canvas->UpdateLayout();
    }
    ~UIScene() { engine::Screen::SetSize(540, 960); }

    engine::Transform* root() { return &canvas->transform(); }

    /// A rect object with point anchors at `anchor`, centred there, of `size` UI units.
    engine::GameObject* Rect(const std::string& name, engine::Transform* parent,
                             engine::Vector2 size, engine::Vector2 pos = {},
                             engine::Vector2 anchor = {0.5f, 0.5f}) {
        engine::GameObject* go = rt.scene().CreateObject(name, parent);
        engine::RectData& r = go->transform().MakeRect();
        r.anchorMin = r.anchorMax = anchor;
        r.sizeDelta = size;
        r.anchoredPosition = pos;
        go->layer = 5;
        return go;
    }
    engine::Image* ImageRect(const std::string& name, engine::Transform* parent,
                             engine::Vector2 size, engine::Vector2 pos = {}) {
        return Rect(name, parent, size, pos)->AddComponent<engine::Image>();
    }

    /// The window pixel at the centre of a named widget (fails the test if there is none).
    engine::Vector2 Centre(const std::string& name) {
        engine::Vector2 px{-1, -1};
        engine::UIHitTest::FindWidgetCentre(name, px);
        return px;
    }
    /// A press on one frame and a release on the next, as a finger would.
    void Tap(engine::Vector2 down, engine::Vector2 up) {
        engine::Input::InjectPointerDown(down);
        rt.Advance(1);
        engine::Input::InjectPointerUp(up);
        rt.Advance(1);
    }
    void Tap(engine::Vector2 at) { Tap(at, at); }
};

}  // namespace uitest
