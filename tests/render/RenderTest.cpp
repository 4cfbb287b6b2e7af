// Headless drawing: text in both scripts, draw order, tiled sprites, the grey material,
// particles, and text rasterised only when it changes. Screenshots land in the temp folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/WorldClip.h"
#include "engine/res/AssetPaths.h"
#include "engine/res/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/ui/UITestScene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

/// A headless scene with a renderer; pixels are read from a saved PNG, as a person would see it.
struct RenderScene : uitest::UIScene {
    RenderModule* render;
    fs::path dir;
    explicit RenderScene(int w = 540, int h = 960) : UIScene(w, h) {
        RenderOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        render = &rt.AddModule<RenderModule>(o);
        dir = fs::temp_directory_path() / ("ballstream_render_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    /// Keeps the screenshots for a person to look at when BALLSTREAM_KEEP_SHOTS is set.
    ~RenderScene() {
        if (!std::getenv("BALLSTREAM_KEEP_SHOTS")) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
    /// Saves a screenshot and loads it back as 32-bit pixels.
    std::shared_ptr<SDL_Surface> Shot(const std::string& name) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(render->SaveScreenshot(path));
        SDL_Surface* raw = IMG_Load(path.c_str());
        EXPECT_NE(raw, nullptr) << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
    }
};

Rgb At(SDL_Surface* s, int x, int y) {
    Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

bool Near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

/// Pixels in the box that differ from `bg`.
int Differing(SDL_Surface* s, int x0, int y0, int x1, int y1, Rgb bg) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(At(s, x, y), bg, 24)) ++n;
    return n;
}

const Rgb kNavy{0x14, 0x1A, 0x33};

Color Hex(const char* hex) {
    Color c;
    Color::FromHex(hex, c);
    return c;
}

}  // namespace

TEST(RenderTest, ChineseAndLatinTextDrawInTheirRects) {
    RenderScene s;
    Image* card = s.ImageRect("card", s.root(), {900, 760}, {0, 200});
    card->sprite = "UI/round";
    card->type = ImageType::Sliced;
    for (float& b : card->border) b = 40;
    card->SetColor(Hex("#3D5AFE"));
    // Title: 800 x 120 units at (0, 400) -> window box x 70..470, y 250..310.
    Text* title = s.Rect("txtTitle", s.root(), {800, 120}, {0, 400})->AddComponent<Text>();
    title->SetText("开始游戏");
    title->SetFontSize(72);
    title->SetBold(true);
    // Score: 800 x 100 units at (0, 0) -> window box x 70..470, y 455..505.
    Text* score = s.Rect("txtScore", s.root(), {800, 100}, {0, 0})->AddComponent<Text>();
    score->SetText("Score 12345");
    score->SetFontSize(56);
    score->SetColor(Hex("#FFC83D"));
    Text* left = s.Rect("txtLeft", s.root(), {800, 60}, {0, -150})->AddComponent<Text>();
    left->SetText("左对齐 Left");
    left->SetFontSize(40);
    left->alignment = TextAlign::Left;
    left->SetColor(Hex("#AEB6D9"));
    Image* btn = s.ImageRect("btnStart", s.root(), {600, 140}, {0, -600});
    btn->sprite = "UI/round";
    btn->type = ImageType::Sliced;
    for (float& b : btn->border) b = 24;
    btn->SetColor(Hex("#FF8A3D"));
    btn->gameObject()->AddComponent<Button>();
    Text* label = s.Rect("txtStart", &btn->transform(), {600, 140})->AddComponent<Text>();
    label->SetText("开始 Start");
    label->SetFontSize(48);
    s.rt.Advance(1);
    auto shot = s.Shot("text.png");
    SDL_Surface* img = shot.get();
    ASSERT_NE(img, nullptr);

    EXPECT_TRUE(Near(At(img, 5, 5), kNavy));                   // background
    EXPECT_TRUE(Near(At(img, 270, 420), {0x3D, 0x5A, 0xFE}));  // card face between texts
    int white = 0, gold = 0;
    for (int y = 250; y < 310; ++y)
        for (int x = 70; x < 470; ++x) white += Near(At(img, x, y), {255, 255, 255}, 40);
    for (int y = 455; y < 505; ++y)
        for (int x = 70; x < 470; ++x) gold += Near(At(img, x, y), {0xFF, 0xC8, 0x3D}, 40);
    EXPECT_GT(white, 400);
    EXPECT_GT(gold, 300);
    // Centred: the title's ink lies around the middle, none at the box's far edges.
    EXPECT_EQ(Differing(img, 70, 250, 120, 310, {0x3D, 0x5A, 0xFE}), 0);
    EXPECT_GT(Differing(img, 220, 250, 320, 310, {0x3D, 0x5A, 0xFE}), 50);
    // Left aligned: ink at the left end of its box (x from 70), none at the right end.
    EXPECT_GT(Differing(img, 70, 545, 130, 565, {0x3D, 0x5A, 0xFE}), 20);
    EXPECT_EQ(Differing(img, 400, 545, 470, 565, {0x3D, 0x5A, 0xFE}), 0);

    // The font really has the Chinese glyphs and the digits (no missing-glyph boxes): four CJK
    // glyphs at size 72 are close to four ems wide.
    EXPECT_NEAR(title->preferredSize().x, 4 * 72, 30);
}

/// Runs frames and draws the last one (a headless run draws only when asked).
static void Drawn(RenderScene& s, int frames) {
    s.rt.Advance(frames);
    s.render->Draw(s.rt);
}

TEST(RenderTest, TextIsRasterisedOnlyWhenItsTextOrSizeChanges) {
    RenderScene s;
    Text* t = s.Rect("txtNum", s.root(), {300, 100})->AddComponent<Text>();
    t->SetText("128");
    Drawn(s, 5);
    EXPECT_EQ(t->rasterizations(), 1);
    t->SetText("128");
    t->SetColor(Hex("#FF5A5A"));
    t->SetAlpha(0.5f);
    t->transform().SetLocalScale({0.9f, 0.9f});  // a squeeze only scales the picture
    Drawn(s, 3);
    EXPECT_EQ(t->rasterizations(), 1);
    t->SetText("127");
    Drawn(s, 3);
    EXPECT_EQ(t->rasterizations(), 2);
    t->SetFontSize(60);
    Drawn(s, 1);
    EXPECT_EQ(t->rasterizations(), 3);
    // An empty text draws nothing and needs no picture.
    t->SetText("");
    Drawn(s, 1);
    EXPECT_EQ(t->rasterizations(), 3);
    // A copy shares the picture until its own text changes.
    t->SetText("9");
    Drawn(s, 1);
    GameObject* copy = s.rt.scene().Instantiate(t->gameObject(), s.root());
    Drawn(s, 2);
    EXPECT_EQ(copy->GetComponent<Text>()->rasterizations(), t->rasterizations());
}

TEST(RenderTest, SortingOrderDecidesWhichSpriteIsOnTop) {
    RenderScene s;
    auto sprite = [&](const char* name, const char* hex, int order, Vector2 pos) {
        auto* sr = s.rt.scene().CreateObject(name)->AddComponent<SpriteRenderer>();
        sr->transform().SetPosition(pos);
        sr->sprite = "UI/white";
        sr->size = {2, 2};
        sr->color = Hex(hex);
        sr->sortingOrder = order;
        return sr;
    };
    sprite("high", "#FF0000", 5, {0, 0});
    sprite("low", "#00FF00", 1, {0, 0});
    sprite("sameA", "#0000FF", 0, {0, 3});
    sprite("sameB", "#FFFFFF", 0, {0, 3});  // same order: the later one in the scene draws on top
    auto shot = s.Shot("order.png");
    EXPECT_TRUE(Near(At(shot.get(), 270, 480), {255, 0, 0}));
    // World y 3 is 3 / 10 of the view above the centre: 480 - 288 = 192.
    EXPECT_TRUE(Near(At(shot.get(), 270, 192), {255, 255, 255}));
}

TEST(RenderTest, TiledSpriteRepeatsAlongItsSize) {
    RenderScene s;
    // A 64-pixel disc at 100 pixels per unit tiles every 0.64 units; 4.48 units hold 7 dots.
    auto* line = s.rt.scene().CreateObject("line")->AddComponent<SpriteRenderer>();
    line->sprite = "UI/circle";
    line->pivot = {0.5f, 0.0f};
    line->drawMode = SpriteDrawMode::Tiled;
    line->size = {0.64f, 4.48f};
    line->transform().SetPosition({0, -2});
    auto shot = s.Shot("tiled.png");
    int dots = 0;
    bool inside = false;
    for (int y = 0; y < 960; ++y) {
        bool lit = !Near(At(shot.get(), 270, y), kNavy, 60);
        if (lit && !inside) ++dots;
        inside = lit;
    }
    EXPECT_EQ(dots, 7);
    // Stretching the same size in simple mode gives one long shape.
    line->drawMode = SpriteDrawMode::Simple;
    shot = s.Shot("simple.png");
    dots = 0;
    inside = false;
    for (int y = 0; y < 960; ++y) {
        bool lit = !Near(At(shot.get(), 270, y), kNavy, 60);
        if (lit && !inside) ++dots;
        inside = lit;
    }
    EXPECT_EQ(dots, 1);
}

TEST(RenderTest, GrayMaterialDrawsAGreyCopyOfTheSprite) {
    // A coloured picture in an asset folder of its own.
    fs::path assets =
        fs::temp_directory_path() / ("ballstream_assets_" + std::to_string(::getpid()));
    fs::create_directories(assets / "UI");
    std::ofstream(assets / "UI" / "orange.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" height="20" fill="#FF8A3D"/></svg>)";
    std::string oldRoot = AssetPaths::Root();
    AssetPaths::SetRoot(assets.string());
    Sprites::Clear();
    {
        RenderScene s;
        Image* img = s.ImageRect("btnBuy", s.root(), {400, 400});
        img->sprite = "UI/orange";
        auto shot = s.Shot("colour.png");
        EXPECT_TRUE(Near(At(shot.get(), 270, 480), {0xFF, 0x8A, 0x3D}));
        img->SetMaterial(kGrayMaterial);
        shot = s.Shot("gray.png");
        Rgb g = At(shot.get(), 270, 480);
        EXPECT_EQ(g.r, g.g);
        EXPECT_EQ(g.g, g.b);
        EXPECT_NEAR(g.r, (255 * 299 + 138 * 587 + 61 * 114) / 1000, 2);
        EXPECT_EQ(Sprites::GetGray("UI/orange"), Sprites::GetGray("UI/orange"));  // made once
        img->SetMaterial("");
        shot = s.Shot("colour2.png");
        EXPECT_TRUE(Near(At(shot.get(), 270, 480), {0xFF, 0x8A, 0x3D}));
    }
    AssetPaths::SetRoot(oldRoot);
    Sprites::Clear();
    fs::remove_all(assets);
}

TEST(RenderTest, MissingSpriteWarnsOnceAndDrawsAPlainRectangle) {
    RenderScene s;
    LogCapture log;
    Image* img = s.ImageRect("img", s.root(), {200, 200});
    img->sprite = "UI/doesNotExist";
    img->SetNativeSize();  // nothing to size from: the rect stays
    EXPECT_EQ(img->transform().RectSize().x, 200);
    s.rt.Advance(3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no picture at UI/doesNotExist"), 1);
    auto shot = s.Shot("missing.png");
    EXPECT_TRUE(Near(At(shot.get(), 270, 480), {255, 255, 255}));
}

TEST(RenderTest, ParticleBurstSpreadsFadesAndEndsOnGameTime) {
    RenderScene s;
    GameObject* fx = s.rt.scene().CreateObject("BlockBreak");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->count = 12;
    ps->lifetime = 0.5f;
    ps->startColor = Hex("#FF6FB5");
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 12);
    s.rt.Advance(6);
    auto shot = s.Shot("particles.png");
    EXPECT_GT(Differing(shot.get(), 170, 380, 370, 580, kNavy), 20);
    // Paused, nothing moves or dies.
    Time::SetTimeScale(0);
    Vector2 before = ps->particles()[0].position;
    s.rt.Advance(60);
    EXPECT_EQ(ps->particles()[0].position, before);
    Time::SetTimeScale(1);
    s.rt.Advance(30);
    EXPECT_FALSE(ps->isPlaying());
    // A copy made from a template with playOnAwake bursts on its first frame, in the colour
    // set right after it was made.
    auto templ = std::make_unique<GameObject>("Effect");
    templ->AddComponent<ParticleSystem>()->count = 5;
    GameObject* live = s.rt.scene().Instantiate(templ.get());
    live->GetComponent<ParticleSystem>()->startColor = Hex("#3DDC97");
    s.rt.Advance(1);
    EXPECT_EQ(live->GetComponent<ParticleSystem>()->particleCount(), 5);
}

TEST(RenderTest, PressedButtonDrawsLowerWithoutMovingItsLayout) {
    RenderScene s;
    Image* img = s.ImageRect("btn", s.root(), {400, 100});
    img->SetColor(Hex("#FF8A3D"));
    auto* b = img->gameObject()->AddComponent<Button>();
    // 100 units tall at 0.5 px per unit: rows 455..505; the top row is lit before the press.
    auto shot = s.Shot("up.png");
    EXPECT_FALSE(Near(At(shot.get(), 270, 457), kNavy));
    Input::InjectPointerDown({270, 480});
    s.rt.Advance(1);
    ASSERT_TRUE(b->isPressed());
    shot = s.Shot("down.png");
    EXPECT_TRUE(Near(At(shot.get(), 270, 457), kNavy));  // 6 units = 3 px lower
    EXPECT_FALSE(Near(At(shot.get(), 270, 506), kNavy));
    EXPECT_NEAR(s.Centre("btn").y, 480, 1e-3);  // layout unchanged
}

TEST(RenderTest, WorldObjectCarriesItsNumberInItsOwnSpace) {
    RenderScene s;
    GameObject* block = s.rt.scene().CreateObject("Cube");
    auto* face = block->AddComponent<SpriteRenderer>();
    face->sprite = "UI/white";
    face->size = {1, 1};
    face->color = Hex("#333333");
    face->sortingOrder = 2;
    block->transform().SetPosition({-1, 0});
    block->transform().SetLocalScale({1.5f, 1.5f});  // the block's scale carries its number along
    // 100 x 100 UI units at a scale of 0.01: exactly the block's face.
    GameObject* num = s.rt.scene().CreateObject("txtNum", &block->transform());
    num->transform().MakeRect().sizeDelta = {100, 100};
    num->transform().SetLocalScale({0.01f, 0.01f});
    Text* t = num->AddComponent<Text>();
    t->SetText("12");
    t->SetFontSize(60);
    t->SetColor(Hex("#3DDC97"));
    // A ball drawn later in a lower order stays below the block and its number.
    auto* ball = s.rt.scene().CreateObject("ball")->AddComponent<SpriteRenderer>();
    ball->sprite = "UI/circle";
    ball->sortingOrder = 1;
    ball->transform().SetPosition({-1, 0});
    auto shot = s.Shot("block.png");
    // The face spans 1.5 world units = 144 px around x = 270 - 96 = 174, y = 480.
    int green = 0;
    for (int y = 410; y < 550; ++y)
        for (int x = 104; x < 244; ++x) green += Near(At(shot.get(), x, y), {0x3D, 0xDC, 0x97}, 40);
    EXPECT_GT(green, 200);
    EXPECT_TRUE(Near(At(shot.get(), 110, 420), {0x33, 0x33, 0x33}));  // a face corner
    EXPECT_FALSE(Near(At(shot.get(), 174, 540), {255, 255, 255}));    // no ball on top
}

TEST(RenderTest, BlockNumbersStayInsideRoundAndSixSidedFaces) {
    // The shipped templates at an edge of 3 world units, numbers up to five characters in red
    // over a blue block: every red pixel lies on the dark face.
    struct Case {
        const char* prefab;
        float faceRadius;  ///< of the circle inside the face, in block edges
    } cases[] = {{"Prefabs/Blocks/Circle", 0.40f}, {"Prefabs/Blocks/Hexagon", 0.32f}};
    for (const Case& c : cases) {
        for (const char* number : {"8", "88", "888", "8888", "12.3k"}) {
            SCOPED_TRACE(std::string(c.prefab) + " " + number);
            RenderScene s;
            GameObject* block = s.rt.scene().Instantiate(Resources::LoadPrefab(c.prefab));
            ASSERT_TRUE(block);
            block->transform().SetLocalScale({3.0f, 3.0f});
            block->GetComponent<SpriteRenderer>()->color = Hex("#0000FF");
            Text* text = block->transform().Find("Info/Number")->gameObject()->GetComponent<Text>();
            text->SetText(number);
            text->SetColor(Hex("#FF0000"));
            block->transform().Find("Info/Special")->gameObject()->SetActive(false);
            auto shot = s.Shot("number.png");
            const float edge = 3.0f * 960.0f / CameraView::Current().worldHeight();  // px
            const float limit = c.faceRadius * edge + 1.0f;
            int red = 0, outside = 0;
            for (int y = 0; y < 960; ++y)
                for (int x = 0; x < 540; ++x) {
                    Rgb p = At(shot.get(), x, y);
                    if (p.r < 128 || p.b > 96) continue;
                    ++red;
                    if (std::hypot(static_cast<float>(x) + 0.5f - 270.0f,
                                   static_cast<float>(y) + 0.5f - 480.0f) > limit)
                        ++outside;
                }
            EXPECT_GT(red, 400) << "the number is drawn, and not shrunk to nothing";
            EXPECT_EQ(outside, 0) << "the number crosses the face's outline";
        }
    }
}

TEST(RenderTest, PicturesKeptAtTheirSizeDrawTheSameFrameAsScaledCopies) {
    // The same scene drawn with every picture scaled on each copy, and with pictures resampled
    // once to their drawn size: the same pixels, for pictures smaller and larger than their
    // own size, tinted, half transparent, reaching past the view's edge, cut by a world clip
    // (drawn scaled there) and in the UI.
    auto frame = [](bool atSize, std::vector<RenderModule::RecordedStep>& steps) {
        uitest::UIScene s;
        RenderOptions o;
        o.headless = true;
        o.picturesAtSize = atSize;
        auto& render = s.rt.AddModule<RenderModule>(o);
        Scene& scene = s.rt.scene();
        auto ball = [&](const char* name, Vector2 pos, float scale, Color c, Transform* parent) {
            auto* sr = scene.CreateObject(name, parent)->AddComponent<SpriteRenderer>();
            sr->transform().SetPosition(pos);
            sr->transform().SetLocalScale({scale, scale});
            sr->sprite = "UI/ball0";
            sr->color = c;
        };
        ball("small", {-1.3f, 1.1f}, 0.37f, Color::white(), nullptr);
        ball("large", {0.4f, -2.2f}, 2.6f, Hex("#4DC3FF"), nullptr);
        ball("faint", {1.7f, 2.3f}, 0.8f, Color{1, 0.5f, 0.2f, 0.45f}, nullptr);
        ball("edge", {-2.75f, -0.5f}, 0.9f, Color::white(), nullptr);
        GameObject* clipped = scene.CreateObject("clipped");
        clipped->AddComponent<WorldClip>()->top = 3.6f;
        ball("cut", {-0.6f, 3.6f}, 0.7f, Color::white(), &clipped->transform());
        GameObject* icon = s.Rect("icon", s.root(), {150, 110}, {200, -600});
        icon->AddComponent<Image>()->sprite = "UI/ball0";
        render.Draw(s.rt);
        render.RecordDraws(&steps);
        render.Draw(s.rt);
        render.RecordDraws(nullptr);
        std::vector<Uint32> pixels(540 * 960);
        EXPECT_EQ(SDL_RenderReadPixels(render.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels.data(), 540 * 4),
                  0);
        return pixels;
    };
    std::vector<RenderModule::RecordedStep> scaledSteps, atSizeSteps;
    const std::vector<Uint32> scaled = frame(false, scaledSteps);
    const std::vector<Uint32> atSize = frame(true, atSizeSteps);
    ASSERT_EQ(scaled.size(), atSize.size());
    size_t differing = 0;
    for (size_t i = 0; i < scaled.size(); ++i)
        if (scaled[i] != atSize[i]) ++differing;
    EXPECT_EQ(differing, 0u);
    // The pictures were copied pixel for pixel where that gives the same picture: all of them
    // but the one the clip cuts (and the background's plain rectangles).
    auto oneToOne = [](const std::vector<RenderModule::RecordedStep>& steps) {
        int n = 0;
        for (const auto& st : steps)
            if (!st.clip && static_cast<float>(st.srcW) == st.dstW &&
                static_cast<float>(st.srcH) == st.dstH && st.srcW > 4)
                ++n;
        return n;
    };
    EXPECT_EQ(oneToOne(scaledSteps), 0);
    EXPECT_EQ(oneToOne(atSizeSteps), 5);
}
