// Prefab and scene files: building template trees, references, and errors that name the
// file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Component.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/res/AssetPaths.h"
#include "engine/res/PrefabLoader.h"
#include "engine/res/Resources.h"
#include "engine/res/SceneFile.h"

using namespace engine;

namespace {

/// A component with a field of each kind the loader hands over, and a reference.
class LoaderProbe : public Component {
    BS_COMPONENT(LoaderProbe)
public:
    LoaderProbe() = default;
    // awakes is left out, so a copy starts counting from its own 0. target is copied as it stands
    // and still points into the source tree until Remap replaces it.
    LoaderProbe(const LoaderProbe& o)
        : Component(o), count(o.count), label(o.label), offset(o.offset), target(o.target) {}
    int count = 0;
    std::string label;
    Vector2 offset;
    GameObject* target = nullptr;
    int awakes = 0;
    void Awake() override { ++awakes; }
    // The loader passes the JSON fields of one component here. target is text in the file, and
    // f.Object turns it into an object: a path such as "Body/Title", "." or a "prefab:" name.
    void Configure(const ConfigFields& f) override {
        f.Get("count", count);
        f.Get("label", label);
        f.Get("offset", offset);
        target = f.Object("target");
    }
    // Swaps the copied pointer for its counterpart in the new tree. Without this an instance would
    // keep pointing at the template's Title instead of its own.
    void Remap(const CloneMap& map) override { target = map.Map(target); }
};
// Makes the name "LoaderProbe" usable as a "type" in the JSON below. A name without a registration
// is refused, as the "Nope" cases show.
BS_REGISTER_COMPONENT(LoaderProbe);

// The root component refers to "Body/Title", which stands later in the text, so the reference can
// only be resolved once the children are built. Body gives its layer as a number and the root
// gives its layer as a name, which covers both forms.
const char* kGood = R"({
  "name": "Panel", "layer": "UI",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "LoaderProbe", "count": 3, "label": "开始游戏", "target": "Body/Title"}],
  "children": [
    {"name": "Body", "tag": "SendPos", "layer": 8, "active": false,
     "transform": {"position": [1, 2, 5], "rotation": 30, "scale": [1, 1, 0]},
     "children": [{"name": "Title", "components": [{"type": "LoaderProbe", "enabled": false,
                                                    "target": "."}]}]}
  ]
})";

}  // namespace

// Loads kGood, checks the template field by field, then instantiates it and checks that the copy
// points into itself.
TEST(PrefabLoaderTest, BuildsTemplateTreeThatInstantiatesWithRemappedReferences) {
    Runtime rt;
    std::string error;
    auto tpl = PrefabLoader::FromText(kGood, "Good.json", &error);
    ASSERT_TRUE(tpl) << error;
    EXPECT_TRUE(tpl->isTemplate());
    EXPECT_EQ(tpl->name, "Panel");
    // The layer name "UI" resolves to number 5, while Body below keeps the 8 written in the file.
    EXPECT_EQ(tpl->layer, 5);
    ASSERT_TRUE(tpl->transform().rect());
    EXPECT_EQ(tpl->transform().rect()->anchorMax, Vector2(1, 1));
    EXPECT_EQ(tpl->transform().rect()->sizeDelta, Vector2(0, 0));

    GameObject* body = tpl->FindChild("Body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->tag, "SendPos");
    EXPECT_EQ(body->layer, 8);
    EXPECT_FALSE(body->activeSelf());
    // The file gives three numbers, [1, 2, 5]; the third has no place in a Vector2 and is dropped.
    EXPECT_EQ(body->transform().localPosition(), Vector2(1, 2));
    EXPECT_FLOAT_EQ(body->transform().localRotation(), 30.0f);
    EXPECT_EQ(body->transform().localScale(), Vector2(1, 1));  // z of (1, 1, 0) ignored

    auto* probe = tpl->GetComponent<LoaderProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->label, "开始游戏");
    EXPECT_EQ(probe->awakes, 0);  // templates get no callbacks
    GameObject* title = tpl->FindChild("Body/Title");
    EXPECT_EQ(probe->target, title);  // into the template itself, not a scratch copy
    auto* inner = title->GetComponent<LoaderProbe>();
    EXPECT_FALSE(inner->enabled());
    // "." is written on Title but gives the root of the prefab: reference paths start at the top
    // of the file, not at the object that holds the component.
    EXPECT_EQ(inner->target, tpl.get());

    GameObject* live = rt.scene().Instantiate(tpl.get());
    auto* liveProbe = live->GetComponent<LoaderProbe>();
    EXPECT_EQ(live->name, "Panel(Clone)");
    // The count is exactly 1: the template stayed at 0, the copy does not take over awakes, and
    // instantiating wakes the active root once.
    EXPECT_EQ(liveProbe->awakes, 1);
    EXPECT_EQ(liveProbe->target, live->FindChild("Body/Title"));
}

// Each case holds one fault, and the error must begin with the file name followed by the place of
// that fault, written as a path of keys and zero-based indexes.
TEST(PrefabLoaderTest, FaultsNameTheFileAndThePlace) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    // Column 15 in the syntax case counts from 1 on the second line: one space, ten characters of
    // "children" with its quotes, a colon, a space, the opening bracket at 14 and the stray brace
    // at 15. In the unknown type case an empty, valid child comes first, so the index has to be 1.
    const Case cases[] = {
        {"syntax", "{\"name\": \"A\",\n \"children\": [}",
         "Bad.json: line 2, column 15: malformed JSON"},
        {"not an object", "[1, 2]", "Bad.json: the file must hold one object"},
        {"unknown type", R"({"children": [{}, {"components": [{"type": "Nope"}]}]})",
         "Bad.json: children[1].components[0].type: unknown component type \"Nope\""},
        {"unknown field", R"({"components": [{"type": "LoaderProbe", "bogus": 1}]})",
         "Bad.json: components[0].bogus: unknown field of LoaderProbe"},
        {"wrong field type",
         R"({"children": [{"children": [{"components": [{"type": "LoaderProbe", "count": "x"}]}]}]})",
         "Bad.json: children[0].children[0].components[0]: field \"count\""},
        {"unknown object key", R"({"children": [{"nmae": "x"}]})",
         "Bad.json: children[0].nmae: unknown key"},
        {"unknown layer", R"({"layer": "Top"})", "Bad.json: layer: unknown layer \"Top\""},
        {"bad vector", R"({"rect": {"sizeDelta": [1]}})", "Bad.json: rect.sizeDelta:"},
        {"dangling reference", R"({"components": [{"type": "LoaderProbe", "target": "Gone"}]})",
         "Bad.json: components[0]: field \"target\": nothing found at \"Gone\""},
        {"missing type", R"({"components": [{"count": 1}]})",
         "Bad.json: components[0]: a component needs"},
        {"rect and transform", R"({"rect": {}, "transform": {}})",
         "Bad.json: an object has either"},
        {"a number beyond a double", R"({"rect": {"sizeDelta": [1e390, 1]}})",
         "Bad.json: malformed JSON: [json.exception.out_of_range.406] number overflow"},
    };
    Runtime rt;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PrefabLoader::FromText(c.text, "Bad.json", &error), nullptr) << c.what;
        // rfind with position 0 can only match at the very start, so this is a prefix test. The
        // message may go on after the expected part, which is why some entries stop in the middle
        // of a sentence.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error;
    }
}

namespace {

/// Objects nested `depth` deep as prefab text: {"children": [{"children": [ ... ]}]}.
std::string NestedObjects(int depth, const std::string& between = "") {
    std::string text;
    // A depth of d needs d - 1 wrappers, because the innermost {} is itself an object: depth 1
    // gives just "{}".
    for (int i = 1; i < depth; ++i) text += "{\"children\": [" + between;
    text += "{}";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text;
}

// Builds the same shape as NestedObjects, but as a parsed document made from the inside out. No
// text is read, so only the limit on objects can refuse it.
nlohmann::json NestedDoc(int depth) {
    nlohmann::json doc = nlohmann::json::object();
    for (int i = 1; i < depth; ++i) doc = {{"children", nlohmann::json::array({std::move(doc)})}};
    return doc;
}

}  // namespace

// Two limits are at work: one on the brackets and line lengths of the text, reported by line, and
// one on nested objects, reported by the path of keys.
TEST(PrefabLoaderTest, DeepOrLongTextIsRefusedWithItsLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Each wrapper costs two levels of text, a brace and a bracket. So 61 objects make 60 * 2 + 1
    // = 121 levels, which is under 128, and the object limit of 60 has to catch them. The million
    // brackets also form a line of over 2,000,000 bytes, yet the nesting is what gets reported.
    // The last text has 2 << 20 = 2097152 characters in its name, twice the line limit.
    const Case cases[] = {
        {"objects 20,000 deep", NestedObjects(20000), "Deep.json: line 1: nesting deeper than 128"},
        {"arrays a million deep in a field",
         "{\n\"name\": \"A\",\n\"x\": " + std::string(1000000, '[') + std::string(1000000, ']') +
             "}",
         "Deep.json: line 3: nesting deeper than 128"},
        {"objects 61 deep, the text within its limit", NestedObjects(61),
         "Deep.json: children[0].children[0]"},
        {"a line of 2 MB", "{\"name\": \"" + std::string(2 << 20, 'n') + "\"}",
         "Deep.json: line 1: a line longer than 1048576 bytes"},
    };
    Runtime rt;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PrefabLoader::FromText(c.text, "Deep.json", &error), nullptr) << c.what;
        // The message is cut to 200 characters because a path through many levels would flood the
        // test output.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error.substr(0, 200);
        // Picks out the case of 61 objects, whose text has 60 * 16 + 2 = 962 characters. The other
        // texts are far longer and stop at a limit on the text instead.
        if (c.text.size() < 1000) {
            EXPECT_NE(error.find("objects nested deeper than 60"), std::string::npos) << error;
        }
    }
    std::string error;
    // Brackets inside strings are text, and the deepest tree allowed still loads.
    EXPECT_NE(PrefabLoader::FromText(R"({"name": ")" + std::string(500, '[') + R"("})", "S.json"),
              nullptr);
    // Exactly 60 objects is still allowed, at 59 * 2 + 1 = 119 levels of text. Together with the
    // 61 above this pins the limit from both sides.
    EXPECT_NE(PrefabLoader::FromText(NestedObjects(60), "Deep.json", &error), nullptr) << error;
    // An already parsed document has the same object limit.
    EXPECT_EQ(PrefabLoader::FromJson(NestedDoc(1000), "Doc.json", &error), nullptr);
    EXPECT_NE(error.find("objects nested deeper than 60"), std::string::npos)
        << error.substr(0, 200);
}

namespace {

/// A temporary asset folder; the previous one comes back at the end.
class AssetDirTest : public ::testing::Test {
protected:
    // The old root is saved before it is replaced. The cache is emptied after the switch, so a
    // prefab loaded from the previous folder under the same name cannot answer for a file written
    // here.
    void SetUp() override {
        previous_ = AssetPaths::Root();
        dir_ = std::filesystem::temp_directory_path() /
               ("bs_assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        AssetPaths::SetRoot(dir_.string());
        Resources::UnloadAll();
    }
    // Drops the templates loaded from the temporary folder before the old root returns, so that
    // later tests do not get them from the cache. The fixture's rt is still alive at this point,
    // as members are destroyed after TearDown.
    void TearDown() override {
        Resources::UnloadAll();
        AssetPaths::SetRoot(previous_);
        std::filesystem::remove_all(dir_);
    }
    // An ofstream does not create folders, so the parents are made first. The stream is a
    // temporary and closes at the end of its statement, so the text is on disk before a test loads
    // it.
    void Write(const std::string& rel, const std::string& text) {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path dir_;
    std::string previous_;
    Runtime rt;
};

}  // namespace

TEST_F(AssetDirTest, PrefabsAreCachedAndFaultsGiveEmpty) {
    // A refers to B, which no one has loaded yet, so loading A has to bring in B as well.
    Write(
        "Prefabs/A.json",
        R"({"name": "A", "components": [{"type": "LoaderProbe", "target": "prefab:Prefabs/B"}]})");
    Write("Prefabs/B.json", R"({"name": "B"})");
    Write("Prefabs/Broken.json", R"({"name": )");
    Write("Prefabs/Self.json",
          R"({"components": [{"type": "LoaderProbe", "target": "prefab:Prefabs/Self"}]})");

    GameObject* a = Resources::LoadPrefab("Prefabs/A");
    ASSERT_TRUE(a);
    // The same pointer comes back, so the file was not built a second time. A caller that changes
    // this template changes it for the later callers too.
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/A"), a);
    // A reference by "prefab:" and a direct load share one cached template of B.
    EXPECT_EQ(a->GetComponent<LoaderProbe>()->target, Resources::LoadPrefab("Prefabs/B"));

    // Capturing starts after the good loads, so the empty check below covers only the missing
    // prefab.
    LogCapture log;
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.records().empty());  // nothing there: empty without a message
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Broken"), nullptr);
    // A file that exists but cannot be parsed is logged as an error, unlike a missing one,
    // although both give a null pointer.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefabs/Broken.json: line 1"));
    std::string error;
    // Self asks for itself while it is still being built, so there is no finished template to hand
    // out. The caller's error names the component field, and the log names the cause.
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Self", &error), nullptr);
    EXPECT_NE(error.find("components[0]: field \"target\""), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefabs/Self.json: the prefab refers to itself"));
    // A path that climbs out of the asset folder also gives a null pointer.
    EXPECT_EQ(Resources::LoadPrefab("../etc/passwd"), nullptr);
}

// The names asked for carry no extension, while the files end in .txt, in nothing and in .json.
TEST_F(AssetDirTest, TextsLoadWithOrWithoutExtension) {
    Write("color.txt", "0|#FFFFFF");
    Write("DateFile/Lang", "a\tb");
    Write("DateFile/Table.json", "[1]");
    EXPECT_EQ(Resources::LoadText("color").value_or(""), "0|#FFFFFF");
    EXPECT_EQ(Resources::LoadText("DateFile/Lang").value_or(""), "a\tb");
    EXPECT_EQ(Resources::LoadText("DateFile/Table").value_or(""), "[1]");
    // A missing text is an empty optional, not an empty string, so callers can tell it from an
    // empty file.
    EXPECT_FALSE(Resources::LoadText("DateFile/None"));
}

// The top object "S" is only a container: its two children become the roots of the scene, in the
// order of the file.
TEST_F(AssetDirTest, SceneFileChildrenBecomeRootsAndWakeInOrder) {
    Write("Scenes/S.json", R"({"name": "S", "children": [
        {"name": "First", "components": [{"type": "LoaderProbe", "target": "Second"}]},
        {"name": "Second", "active": false, "components": [{"type": "LoaderProbe"}]}]})");
    Write("Scenes/Bad.json", R"({"children": [{"components": [{"type": "Nope"}]}]})");
    ASSERT_TRUE(SceneFile::Load(rt.scene(), "Scenes/S"));
    ASSERT_EQ(rt.scene().roots().size(), 2u);
    GameObject* first = rt.scene().Find("First");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentObject(), nullptr);
    auto* probe = first->GetComponent<LoaderProbe>();
    EXPECT_EQ(probe->awakes, 1);
    GameObject* second = rt.scene().roots()[1]->gameObject();
    // "Second" is looked up from the top of the file, as in a prefab, and the pointer still leads
    // to the live object after the children have become roots.
    EXPECT_EQ(probe->target, second);
    EXPECT_EQ(second->GetComponent<LoaderProbe>()->awakes, 0);  // inactive: not woken

    std::string error;
    // A scene with a fault and a scene that does not exist both return false. The root count at
    // the end shows that neither added to or removed from the scene loaded before.
    EXPECT_FALSE(SceneFile::Load(rt.scene(), "Scenes/Bad", &error));
    EXPECT_NE(error.find("Scenes/Bad.json: children[0].components[0].type"), std::string::npos)
        << error;
    EXPECT_FALSE(SceneFile::Load(rt.scene(), "Scenes/None", &error));
    EXPECT_EQ(rt.scene().roots().size(), 2u);
}
