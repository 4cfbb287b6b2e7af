// The whole game in the test process: the shipped scene, panels and templates, headless on
// the virtual clock, over a data directory of its own, started by --autostart unless asked
// otherwise. Tests read the scene as it plays and drive it through the input path.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UIHitTest.h"
#include "framework/Singleton.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "tests/prefs/PrefsTestSupport.h"

namespace play_test {

struct GameOptions {
    int width = 540;
    int height = 960;
    double fps = 60.0;
    bool autostart = true;
    uint64_t seed = 7;
    std::string dataDir = "";     ///< "" = a fresh directory of the game's own
    std::string language = "zh";  ///< --lang; "" = the saved or the system's language
    std::string timeUrl = "";     ///< --time-url; "" = no time host
};

class ShippedGame {
public:
    explicit ShippedGame(GameOptions o = {}) {
        ResetSingletonsForTests();
        engine::AppSettings s;
        s.headless = true;
        s.fps = o.fps;
        s.seed = o.seed;
        s.dataDir = o.dataDir.empty() ? dir_.path() : o.dataDir;
        s.width = o.width;
        s.height = o.height;
        s.autostart = o.autostart;
        s.language = o.language;
        s.timeUrl = o.timeUrl;
        app_ = std::make_unique<engine::App>(s);
        started_ = app_->Start();
        EXPECT_TRUE(started_) << app_->error();
    }
    ~ShippedGame() {
        app_.reset();
        ResetSingletonsForTests();
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    bool started() const { return started_; }
    engine::App& app() { return *app_; }
    engine::Runtime& rt() { return app_->runtime(); }
    engine::Scene& scene() { return rt().scene(); }
    GameMain* game() { return GameMain::Instance(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_->RunFrame();
    }
    /// Frames until `done` holds (true) or `limit` frames have passed (false).
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            app_->RunFrame();
        }
        return done();
    }
    /// Frames until the autostarted run plays.
    bool UntilPlaying() {
        return FramesUntil([this] { return game()->gameState == GameState::playing; });
    }
    /// Presses on one frame and releases on the next at the centre of the named widget.
    bool Tap(const std::string& name) {
        engine::Vector2 px;
        if (!engine::UIHitTest::FindWidgetCentre(name, px)) return false;
        engine::Input::InjectPointerDown(px);
        Frames(1);
        engine::Input::InjectPointerUp(px);
        Frames(1);
        return true;
    }
    /// A screenshot of the current scene as 32-bit pixels (null when it cannot be made).
    std::shared_ptr<SDL_Surface> Shot() {
        const std::string path = dir_.file("shot.png");
        auto* render = rt().GetModule<engine::RenderModule>();
        if (!render || !render->SaveScreenshot(path)) return nullptr;
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return nullptr;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    }
    /// The colour (0xRRGGBB) of a pixel of a shot.
    static uint32_t Pixel(SDL_Surface* s, int x, int y) {
        return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu;
    }

    /// Closes every popup (the first day's sign-in, for one), as their close buttons do.
    void ClosePopups() {
        QUISingleton* ui = QUISingleton::Instance();
        while (!ui->PopupNames().empty()) ui->ClosePopupPanel();
        Frames(1);
    }

    /// The balls in flight (active children of the ball container).
    std::vector<engine::GameObject*> Balls() {
        std::vector<engine::GameObject*> out;
        if (engine::GameObject* tf = scene().FindWithTag("BallTf"))
            for (engine::Transform* t : tf->transform().children())
                if (t->gameObject()->activeSelf()) out.push_back(t->gameObject());
        return out;
    }

private:
    prefs_test::TempDir dir_;
    std::unique_ptr<engine::App> app_;
    bool started_ = false;
};

}  // namespace play_test
