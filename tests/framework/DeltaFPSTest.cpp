// The frame-rate overlay's measuring windows and the minutes-and-seconds text.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/ImmediateGui.h"
#include "engine/render/RenderModule.h"
#include "framework/DeltaFPS.h"
#include "framework/QTool.h"

using namespace engine;

// Checks the frame-rate overlay from its text to the pixels it draws, and the time formatting of
// QTool. Tests add a DeltaFPS component to a scene object, advance the runtime by a number of
// frames at a chosen rate, and read the label. The label keeps its value until a measuring window
// closes, so frame counts are picked to end before or after that point.
TEST(DeltaFPSTest, LabelIsBareUntilTheFirstWindowCloses) {
    Runtime rt;
    auto* fps = rt.scene().CreateObject("fps")->AddComponent<DeltaFPS>();
    EXPECT_EQ(fps->LabelText(), "FPS: ");
    EXPECT_EQ(DeltaFPS::LabelColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(DeltaFPS::LabelFontSize(), 40);
    rt.Advance(1);  // the first window is a single frame
    EXPECT_EQ(fps->LabelText(), "FPS: 60.00");
}

TEST(DeltaFPSTest, MeanRateOverEachWindow) {
    Runtime rt;
    auto* fps = rt.scene().CreateObject("fps")->AddComponent<DeltaFPS>();
    fps->Init();  // a full 0.1 s window
    // Five frames are about 0.083 s, short of the window, so the label stays bare.
    rt.Advance(5, 60.0);
    EXPECT_EQ(fps->LabelText(), "FPS: ");
    rt.Advance(2, 60.0);  // 0.1 s has passed (the exact frame depends on rounding)
    EXPECT_EQ(fps->LabelText(), "FPS: 60.00");
    // At half speed a frame lasts half as long in game time: the rate is still real frames.
    Time::SetTimeScale(0.5f);
    fps->Reset();
    // Eight frames are 0.267 s of real time and 0.133 s of game time. A rate taken from game time
    // would read 60.
    rt.Advance(8, 30.0);
    EXPECT_EQ(fps->LabelText(), "FPS: 30.00");
}

TEST(DeltaFPSTest, PausedFramesKeepTheShownValue) {
    Runtime rt;
    auto* fps = rt.scene().CreateObject("fps")->AddComponent<DeltaFPS>();
    rt.Advance(1, 50.0);
    ASSERT_EQ(fps->LabelText(), "FPS: 50.00");
    fps->Reset();
    rt.Advance(2, 50.0);
    Time::SetTimeScale(0);
    rt.Advance(100, 60.0);
    EXPECT_EQ(fps->LabelText(), "FPS: 50.00");
    Time::SetTimeScale(1);
    // Two frames before the pause and four now make 0.12 s of running time. Counting the paused
    // frames would have moved the mean away from 50.
    rt.Advance(4, 50.0);  // the window closes with only its running frames counted
    EXPECT_EQ(fps->LabelText(), "FPS: 50.00");
}

// Minutes grow past two digits, as 6000 / 60 = 100 shows, and negative input counts as zero.
TEST(QToolTest, TranSecTimeToShow) {
    const struct {
        int sec;
        const char* text;
    } cases[] = {
        {0, "00:00"},    {59, "00:59"},   {60, "01:00"},    {125, "02:05"},
        {3599, "59:59"}, {5999, "99:59"}, {6000, "100:00"}, {-5, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(QTool::TranSecTimeToShow(c.sec), c.text) << c.sec;
}

TEST(DeltaFPSTest, LabelIsDrawnInRedAtTheTopLeft) {
    Runtime rt;
    RenderOptions o;
    o.headless = true;
    auto& render = rt.AddModule<RenderModule>(o);
    rt.scene().CreateObject("fps")->AddComponent<DeltaFPS>();
    rt.Advance(3);
    ASSERT_EQ(ImmediateGui::Labels().size(), 1u);
    EXPECT_EQ(ImmediateGui::Labels()[0].text, "FPS: 60.00");
    // The process id keeps test processes running side by side from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("ballstream_fps_" + std::to_string(::getpid()) + ".png"))
                           .string();
    ASSERT_TRUE(render.SaveScreenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    // A fixed 32-bit layout puts red in bits 16 to 23, whatever format the image was loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 150; ++x) {
            // The pitch is in bytes, so a quarter of it is the row length in pixels, padding
            // included.
            uint32_t p = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60) ++red;
        }
    SDL_FreeSurface(s);
    SDL_FreeSurface(raw);
    std::filesystem::remove(path);
    EXPECT_GT(red, 30);  // the glyphs of "FPS: 60.00"
}
