// Any window, the same game: the portrait view chosen for a window's shape, the letterbox
// mapping of window pixels into it, the whole game's field in windows of every shape, and a
// real (dummy-driver) window that maps the mouse through its bars.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

// The view stays 540 wide and only its height follows the window's shape, held between 960 and
// 1170. 390 x 844 gives 540 * 844 / 390 = 1168.6, rounded to 1169, while 400 x 1000 would give
// 1350 and stops at 1170. Windows wider than 9:16 get 960, and so does an empty 0 x 0 window.
TEST(LetterboxTest, ViewIsPortraitBetweenNineSixteenAndNineNineteenAndAHalf) {
    struct Case {
        PixelSize window, view;
    } cases[] = {
        {{540, 960}, {540, 960}},   {{540, 1170}, {540, 1170}}, {{390, 844}, {540, 1169}},
        {{720, 960}, {540, 960}},   {{960, 540}, {540, 960}},   {{1920, 1080}, {540, 960}},
        {{400, 1000}, {540, 1170}}, {{1080, 1920}, {540, 960}}, {{0, 0}, {540, 960}},
    };
    for (const Case& c : cases) {
        PixelSize v = Screen::PortraitViewFor(c.window);
        EXPECT_EQ(v, c.view) << c.window.width << " x " << c.window.height << " gave " << v.width
                             << " x " << v.height;
    }
}

// Each expected point is the window pixel less the bar, divided by the scale. For 960 x 540 the
// scale is 540 / 960 = 0.5625, so pixel x 10 gives (10 - 328.125) / 0.5625 = -565.56: points on a
// bar are not clamped to the view. For 400 x 1000 the scale is 400 / 540 and the bars are 66.67 px
// high.
TEST(LetterboxTest, WindowPixelsLandWhereTheLetterboxShowsThem) {
    struct Case {
        PixelSize window;
        Vector2 px, view;
    } cases[] = {
        // Bars at the sides: the view is 540 x 960 scaled by 0.5625, 328.125 px from the left.
        {{960, 540}, {480, 270}, {270, 480}},
        {{960, 540}, {328.125f, 0}, {0, 0}},
        {{960, 540}, {10, 270}, {-565.5556f, 480}},  // on a bar: outside the view
        // Bars at top and bottom: a window taller than 9:19.5.
        {{400, 1000}, {200, 500}, {270, 585}},
        {{400, 1000}, {0, 66.6667f}, {0, 0}},
        {{540, 960}, {12, 34}, {12, 34}},
    };
    for (const Case& c : cases) {
        // WindowToView takes no window, so the view and window sizes have to be set before each
        // mapping.
        Screen::SetSize(Screen::PortraitViewFor(c.window), c.window);
        Vector2 v = Screen::WindowToView(c.px);
        EXPECT_NEAR(v.x, c.view.x, 1e-2f) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(v.y, c.view.y, 1e-2f) << c.window.width << "x" << c.window.height;
    }
    // The size outlives this test, so the plain portrait one is put back for whatever runs next in
    // the same process.
    Screen::SetSize(540, 960);
}

namespace {

struct Field {
    float stepX, xMin, width, height, left, right;
};

// Copies plain numbers out of the running game, so the result can still be compared after that
// game is destroyed.
Field FieldOf(play_test::ShippedGame& g) {
    GameMain* gm = g.game();
    return {gm->stepX,
            gm->screenRect.x,
            gm->screenRect.width,
            gm->screenRect.height,
            gm->leftWall->transform().position().x,
            gm->rightWall->transform().position().x};
}

}  // namespace

TEST(LetterboxTest, FieldIsTheSameInWindowsOfEveryShapeAndTheBarsStayEmpty) {
    // Filled inside its own block so that the portrait game is gone before the next one starts.
    Field portrait;
    {
        play_test::ShippedGame g({540, 960, 60.0, false});
        g.Frames(20);
        portrait = FieldOf(g);
    }
    EXPECT_NEAR(portrait.stepX, 9.0f / 7.0f - 0.12f, 1e-4f);
    // All three shapes are wider than 9:16 and so get the same 540 x 960 view as the portrait run,
    // which is why the fields must match to float precision.
    for (PixelSize window : {PixelSize{720, 960}, PixelSize{960, 540}, PixelSize{1920, 1080}}) {
        play_test::ShippedGame g({window.width, window.height, 60.0, false});
        g.Frames(20);
        Field f = FieldOf(g);
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        EXPECT_FLOAT_EQ(f.stepX, portrait.stepX);
        EXPECT_FLOAT_EQ(f.xMin, portrait.xMin);
        EXPECT_FLOAT_EQ(f.width, portrait.width);
        EXPECT_FLOAT_EQ(f.height, portrait.height);
        EXPECT_FLOAT_EQ(f.left, portrait.left);
        EXPECT_FLOAT_EQ(f.right, portrait.right);

        // The start menu shows in the middle; the bars beside it are one plain colour.
        const std::string shot = (std::filesystem::temp_directory_path() /
                                  ("bs_letterbox_" + std::to_string(window.width) + ".png"))
                                     .string();
        ASSERT_TRUE(g.rt().GetModule<RenderModule>()->SaveScreenshot(shot));
        SDL_Surface* raw = IMG_Load(shot.c_str());
        ASSERT_NE(raw, nullptr);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        std::filesystem::remove(shot);
        // The screenshot has to cover the whole window, bars included, or the bar samples below
        // would read the wrong columns.
        ASSERT_EQ(s->w, window.width);
        ASSERT_EQ(s->h, window.height);
        // Rows are stepped by the surface's pitch, which may exceed its width, and the mask drops
        // alpha so that only colour is compared.
        auto at = [s](int x, int y) {
            return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu;
        };
        const float width = static_cast<float>(window.width);
        const float scale = std::min(width / 540.0f, static_cast<float>(window.height) / 960.0f);
        // 720 x 960 has scale 1 and bars of 90 px; 960 x 540 has 328.125, cut to 328.
        const int barWidth = static_cast<int>((width - 540.0f * scale) / 2.0f);
        if (barWidth > 4) {
            const Uint32 bar = at(1, 1);
            for (int y = 0; y < window.height; y += 7) {
                EXPECT_EQ(at(1, y), bar);
                EXPECT_EQ(at(barWidth - 2, y), bar);
                EXPECT_EQ(at(window.width - 2, y), bar);
            }
            // Every third pixel in both directions, kept 2 px clear of the bars: 960 x 540 gives
            // 100 x 180 = 18000 samples.
            int differing = 0;
            for (int y = 0; y < window.height; y += 3)
                for (int x = barWidth + 2; x < window.width - barWidth - 2; x += 3)
                    differing += at(x, y) != bar;
            EXPECT_GT(differing, 1000) << "the view has nothing drawn";
        }
        SDL_FreeSurface(s);
    }
}

TEST(LetterboxTest, LandscapeWindowMapsTheMouseThroughItsBars) {
    // SDL reads the driver hint when video starts, so it is set before the render module is added.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Runtime rt;
    rt.AddModule<InputModule>();
    RenderOptions o;
    o.width = 960;
    o.height = 540;
    o.vsync = false;
    auto& render = rt.AddModule<RenderModule>(o);
    ASSERT_TRUE(render.ok());
    EXPECT_EQ(render.ViewSize(), (Vector2{540, 960}));
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.windowID = SDL_GetWindowID(SDL_RenderGetWindow(render.sdlRenderer()));
    // Half across and a quarter down the window: (480 - 328.125) / 0.5625 = 270 and 135 / 0.5625 =
    // 240 in the view.
    e.button.x = 480;
    e.button.y = 135;
    SDL_PushEvent(&e);
    // The queued event is pumped first, then one frame runs, and the press is checked within that
    // frame.
    render.PumpEvents();
    rt.Advance(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().x, 270.0f, 2.0f);
    EXPECT_NEAR(Input::mousePosition().y, 240.0f, 2.0f);
}

TEST(LetterboxTest, TurnedPicturesAreDrawnWhereTheyStandInAScaledView) {
    // A landscape window scales the view by 0.5625: a turned block (as a hexagon spins) in
    // the middle of the world is drawn in the middle of the window, at its scaled size.
    Runtime rt;
    RenderOptions o;
    o.headless = true;
    o.width = 960;
    o.height = 540;
    auto& render = rt.AddModule<RenderModule>(o);
    ASSERT_TRUE(render.ok());
    GameObject* go = rt.scene().CreateObject("Turned");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->size = {2.0f, 2.0f};
    sr->color = {1, 0, 0, 1};
    go->transform().SetRotation(30.0f);
    const std::string shot =
        (std::filesystem::temp_directory_path() / "bs_letterbox_turned.png").string();
    ASSERT_TRUE(render.SaveScreenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    std::filesystem::remove(shot);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            // Strong red with little green picks out the block and leaves out white and faintly
            // blended edge pixels.
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    SDL_FreeSurface(s);
    // 2 world units of the default view (10 tall over 960 pixels), scaled by 0.5625.
    const double side = 2.0 * 96.0 * 0.5625;
    // Turning keeps the area, so the red count should be near 108 * 108 = 11664 whatever the
    // angle; a block left unscaled would cover 192 * 192 = 36864.
    EXPECT_NEAR(n, side * side, side * side * 0.1);
    // With no red pixel the divisor is 1 and the mean 0, so the check fails instead of dividing by
    // zero.
    EXPECT_NEAR(sx / std::max(n, 1.0), 480.0, 2.0);
    EXPECT_NEAR(sy / std::max(n, 1.0), 270.0, 2.0);
}
