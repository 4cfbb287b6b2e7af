// Widgets and renderers as prefab files configure them: registered names, fields read, and
// wrong fields reported with their place.
#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using nlohmann::json;

namespace {

// Creates components by their registered type name, configures them from JSON as a prefab would,
// and checks the values read or the error raised. Made is the path for valid fields: TypeRegistry
// creates the component, ConfigFields wraps the JSON, Configure reads it, and a key that nobody
// read fails the test. The caller owns the result, which is null when the type name is not
// registered. The test of wrong fields does these steps by itself, because there Configure has to
// throw.
template <class T>
std::unique_ptr<T> Made(const char* type, const json& fields, ConfigFields::Resolver resolve = {}) {
    std::unique_ptr<Component> c = TypeRegistry::Instance().Create(type);
    EXPECT_NE(c, nullptr) << type;
    // GoogleTest's ASSERT macros return nothing and so cannot be used in a function with a result;
    // the early return does their work.
    if (!c) return nullptr;
    ConfigFields f(fields, std::string("test.json: ") + type, resolve);
    c->Configure(f);
    // Asked only after Configure, since a key counts as used once it has been read. A misspelt or
    // unsupported field shows up here.
    EXPECT_TRUE(f.UnusedKeys().empty()) << type << " left fields unread";
    // The cast is unchecked, so T must be the very class registered under this type name.
    return std::unique_ptr<T>(static_cast<T*>(c.release()));
}

}  // namespace

TEST(WidgetConfigTest, EveryFieldThePrefabsUseIsRead) {
    auto img = Made<Image>("Image", json::parse(R"({"sprite": "UI/round", "color": "#FF8A3D",
        "material": "UI/GrayMaterial", "raycastTarget": false, "imageType": "sliced", "border": 24})"));
    EXPECT_EQ(img->sprite, "UI/round");
    // The grey look is not a field of its own: it comes from the material's name.
    EXPECT_TRUE(img->isGray());
    EXPECT_FALSE(img->raycastTarget());
    EXPECT_EQ(img->type, ImageType::Sliced);
    // A single number sets all four sides, so the last one is 24 as well.
    EXPECT_EQ(img->border[3], 24);
    // The second pair of hex digits is green: 8A is 138, and 138 / 255 is about 0.541.
    EXPECT_NEAR(img->color().g, 0x8A / 255.0f, 1e-6);

    // The colour is a list of numbers here and a hex string above; both forms are accepted.
    auto txt = Made<Text>("Text", json::parse(R"({"text": "使用中", "fontSize": 48,
        "color": [1, 0.78, 0.24, 1], "alignment": "topLeft", "bold": true, "autoShrink": true})"));
    EXPECT_EQ(txt->text(), "使用中");
    EXPECT_EQ(txt->fontSize(), 48);
    EXPECT_EQ(txt->alignment, TextAlign::TopLeft);
    EXPECT_TRUE(txt->bold());

    // The temporary component lives until the end of the full statement, long enough to read the
    // flag from it.
    EXPECT_FALSE(Made<Button>("Button", json::parse(R"({"interactable": false})"))->interactable);
    auto cg = Made<CanvasGroup>(
        "CanvasGroup",
        json::parse(R"({"alpha": 0.5, "interactable": false, "blocksRaycasts": false})"));
    EXPECT_FLOAT_EQ(cg->alpha, 0.5f);
    EXPECT_FALSE(cg->blocksRaycasts);
    EXPECT_EQ(Made<Canvas>("Canvas", json::parse(R"({"referenceResolution": [1080, 1920]})"))
                  ->referenceResolution,
              (Vector2{1080, 1920}));
    EXPECT_FLOAT_EQ(
        Made<Camera>("Camera", json::parse(R"({"orthographicSize": 8.5})"))->orthographicSize,
        8.5f);
    auto sr = Made<SpriteRenderer>("SpriteRenderer",
                                   json::parse(R"({"sprite": "UI/circle", "color": "#FFFFFFB3",
        "size": [0.2, 3], "drawMode": "tiled", "sortingOrder": 4, "pivot": [0.5, 0]})"));
    EXPECT_EQ(sr->drawMode, SpriteDrawMode::Tiled);
    // With eight digits the last pair is alpha: B3 is 179, about 0.702.
    EXPECT_NEAR(sr->color.a, 0xB3 / 255.0f, 1e-6);
    EXPECT_EQ(sr->sortingOrder, 4);
    auto ps = Made<ParticleSystem>("ParticleSystem", json::parse(R"({"count": 30, "lifetime": 0.8,
        "speed": 4, "startSize": 0.2, "startColor": "#FF5A5A"})"));
    EXPECT_EQ(ps->count, 30);
    EXPECT_TRUE(Made<ToggleGroup>("ToggleGroup", json::parse(R"({"allowSwitchOff": true})"))
                    ->allowSwitchOff);

    // Declared before the toggle, so it outlives the component that was given a reference to it.
    GameObject groupObject("ToggleGroup");
    // References are paths that the caller's resolver turns into objects. This one knows a single
    // path and answers null for any other.
    auto tog = Made<Toggle>(
        "Toggle", json::parse(R"({"isOn": true, "group": "../ToggleGroup"})"),
        [&](const std::string& ref) { return ref == "../ToggleGroup" ? &groupObject : nullptr; });
    EXPECT_TRUE(tog->isOn());
}

TEST(WidgetConfigTest, WrongFieldsNameTheirPlace) {
    struct Case {
        const char* type;
        const char* fields;
        const char* field;
    };
    // One wrong field per row: an unknown enum name, a wrong JSON type, bad hex digits, two border
    // numbers, a draw mode this renderer does not take, and numbers out of range.
    for (Case c : {Case{"Text", R"({"alignment": "diagonal"})", "alignment"},
                   Case{"Text", R"({"fontSize": "big"})", "fontSize"},
                   Case{"Image", R"({"color": "#GG0000"})", "color"},
                   Case{"Image", R"({"border": [1, 2]})", "border"},
                   Case{"SpriteRenderer", R"({"drawMode": "sliced"})", "drawMode"},
                   Case{"Camera", R"({"orthographicSize": 0})", "orthographicSize"},
                   Case{"ParticleSystem", R"({"count": -1})", "count"}}) {
        std::unique_ptr<Component> comp = TypeRegistry::Instance().Create(c.type);
        ASSERT_NE(comp, nullptr);
        // Parsed outside the try block, so a typing mistake in the table cannot pass for the
        // expected error.
        json j = json::parse(c.fields);
        try {
            comp->Configure(ConfigFields(j, "Prefabs/UI/X.json: obj"));
            // Reached only when Configure did not throw, which means that a wrong value was
            // accepted.
            ADD_FAILURE() << c.type << " accepted " << c.fields;
        } catch (const ConfigError& e) {
            std::string what = e.what();
            // The message has to name both the file and the field, so that whoever edits the
            // prefab can find the place.
            EXPECT_NE(what.find("Prefabs/UI/X.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
}
