// Field lists: the one list of a component's fields feeds the prefab reader, copies of the
// component and the state dump. A probe shows each kind of field through the real loader; then
// every field that the game's components list is changed, the component copied with its tree,
// and the copy (and the controller's dump) checked field by field.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/app/StateDump.h"
#include "engine/core/FieldIO.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/res/PrefabLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/Singleton.h"
#include "framework/pool/QPoolSingleton.h"
#include "game/Block.h"
#include "game/GameMain.h"
#include "shooting/ArrowLine.h"
#include "shooting/BatteryCtr.h"
#include "ui/InGameUICtr.h"
#include "ui/SkinUICtr.h"
#include "ui/StartUICtr.h"

using namespace engine;

namespace {

/// The component a reference field is pointed at: the field's own type, or for the panel base
/// that the controller holds its in-game display by, that display.
template <class T>
struct Made {
    using type = T;
};
// Perturb goes through this mapping, so a field holding a Ref<QUIPanel> gets an InGameUICtr, whose
// pointer then converts to the panel type the field is declared with.
template <>
struct Made<QUIPanel> {
    using type = InGameUICtr;
};

/// A field of each kind, listed once; its copy constructor keeps what the list configures.
class FieldProbe : public Component {
    BS_COMPONENT(FieldProbe)
public:
    FieldProbe() = default;
    // The base copies its own part, then CopyFields takes over what the list marks as configured.
    // State fields are left at their member initializers, so a source with hits 5 gives a copy
    // with hits 0.
    FieldProbe(const FieldProbe& o) : Component(o) { CopyFields(o, *this); }

    int count = 0;
    std::string label;
    // z starts at 9 so that a two-value "at" shows the reader writing z as 0 rather than leaving
    // the old value in place.
    Vector3 at{0.0f, 0.0f, 9.0f};
    BuffType buff = BuffType::none;
    Ref<GameObject> target;
    Ref<FieldProbe> partner;
    std::vector<Ref<GameObject>> list;
    int legacy = 0;
    int hits = 0;
    float cache = 0.0f;

    template <class F>
    static void Fields(F&& field) {
        // The string is both the prefab key and the dump key. Without flags a field is read by the
        // loader, copied and dumped.
        field("count", &FieldProbe::count);
        field("label", &FieldProbe::label);
        field("at", &FieldProbe::at);
        field("buff", &FieldProbe::buff);
        field("target", &FieldProbe::target);
        field("partner", &FieldProbe::partner);
        field("list", &FieldProbe::list);
        // This flag changes nothing in loading, copying or dumping: the value 4 is still read and
        // still appears in the dump.
        field("legacy", &FieldProbe::legacy, kFieldUnused);
        // State fields are refused as prefab keys and stay out of copies, but are dumped. Adding
        // kFieldNoDump, as for cache, takes them out of the dump too.
        field("hits", &FieldProbe::hits, kFieldState);
        field("cache", &FieldProbe::cache, kFieldState | kFieldNoDump);
    }
    void Configure(const ConfigFields& fields) override { ConfigureFields(*this, fields); }
    // Copied references still point at the source tree. The clone map turns them into their
    // counterparts, such as the template's Body into the live Body.
    void Remap(const CloneMap& map) override { RemapFields(*this, map); }
};
// The loader finds the class by this name when a prefab text says "type": "FieldProbe".
BS_REGISTER_COMPONENT(FieldProbe);

// Reference paths start at the object that holds the component: "Body" is its child and "." the
// object itself. "partner" also names an object, and the loader picks the FieldProbe on it.
const char* kProbe = R"({
  "name": "Panel",
  "components": [{"type": "FieldProbe", "count": 3, "label": "开始", "at": [1, 2], "buff": 1,
                  "target": "Body", "partner": "Body", "list": ["Body", "."], "legacy": 4}],
  "children": [{"name": "Body", "components": [{"type": "FieldProbe"}]}, {"name": "Plain"}]
})";

}  // namespace

// Follows one component through the whole chain: text to template, template to live copy, live
// copy to dump. Each stage is checked before the next one uses it.
TEST(FieldsTest, OneListConfiguresCopiesRemapsAndDumps) {
    Runtime rt;
    std::string error;
    auto tpl = PrefabLoader::FromText(kProbe, "Probe.json", &error);
    ASSERT_TRUE(tpl) << error;
    auto* probe = tpl->GetComponent<FieldProbe>();
    GameObject* body = tpl->FindChild("Body");
    ASSERT_TRUE(probe && body);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->label, "开始");
    EXPECT_EQ(probe->at, (Vector3{1, 2, 0}));  // a third value would be ignored; z is 0
    EXPECT_EQ(probe->buff, BuffType::BuffSpeed);
    EXPECT_EQ(probe->legacy, 4);
    // References point into the template itself, not into the loader's scratch tree.
    EXPECT_EQ(probe->target.get(), body);
    // The path named the object Body, but the field has a component type, so the reference
    // resolves to the component on Body.
    EXPECT_EQ(probe->partner.get(), body->GetComponent<FieldProbe>());
    EXPECT_EQ(probe->list, (std::vector<Ref<GameObject>>{body, tpl.get()}));

    // The component's own state stays behind in a copy; the configured fields come along, and
    // the references point into the copy.
    probe->hits = 5;
    // Non-default values in the template are needed here: with zeros in the source, the zeros
    // expected in the copy would prove nothing.
    probe->cache = 1.5f;
    GameObject* live = rt.scene().Instantiate(tpl.get());
    auto* copy = live->GetComponent<FieldProbe>();
    GameObject* liveBody = live->FindChild("Body");
    EXPECT_EQ(copy->hits, 0);
    EXPECT_EQ(copy->cache, 0.0f);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->target.get(), liveBody);
    EXPECT_EQ(copy->partner.get(), liveBody->GetComponent<FieldProbe>());
    EXPECT_EQ(copy->list, (std::vector<Ref<GameObject>>{liveBody, live}));

    // The dump writes the enumeration by name although the prefab gave it as 1, and references by
    // object name. The "." entry reads "Panel(Clone)" because instantiating renames the root.
    // cache is missing on purpose.
    const nlohmann::json expected = nlohmann::json::parse(R"json({
        "count": 3, "label": "开始", "at": [1.0, 2.0, 0.0], "buff": "BuffSpeed",
        "target": "Body", "partner": "Body", "list": ["Body", "Panel(Clone)"], "legacy": 4,
        "hits": 0})json");
    // Comparing whole objects makes an extra key fail as well as a missing one.
    EXPECT_EQ(DumpFields(*copy), expected);
}

TEST(FieldsTest, StateFieldsAreNoPrefabKeysAndBadValuesNameTheField) {
    struct Case {
        const char* what;
        // A JSON fragment that is pasted into the component's object after its "type", so it needs
        // no braces of its own.
        const char* fields;
        // The start of the message after the file name. For the wrong type it stops at the field's
        // name, leaving the rest of the wording free.
        const char* expected;
    };
    const Case cases[] = {
        {"a state field", R"("hits": 1)", "components[0].hits: unknown field of FieldProbe"},
        {"an enumeration past its last value", R"("buff": 4)",
         "components[0]: field \"buff\": expected 0 to 3"},
        {"a negative enumeration", R"("buff": -1)",
         "components[0]: field \"buff\": expected 0 to 3"},
        {"an object without the component", R"("partner": "Plain")",
         "components[0]: field \"partner\": the object \"Plain\" has no FieldProbe"},
        {"a dangling entry of a list", R"("list": ["Body", "Gone"])",
         "components[0]: field \"list\": nothing found at \"Gone\""},
        {"a wrong type", R"("count": "three")", "components[0]: field \"count\""},
    };
    Runtime rt;
    for (const Case& c : cases) {
        // Body and Plain are both bare objects here. That makes "partner": "Plain" fail on the
        // missing component rather than on the path, while "Gone" fails on the path.
        const std::string text = std::string(R"({"components": [{"type": "FieldProbe", )") +
                                 c.fields + R"(}], "children": [{"name": "Body"}, )" +
                                 R"({"name": "Plain"}]})";
        std::string error;
        EXPECT_EQ(PrefabLoader::FromText(text, "Bad.json", &error), nullptr) << c.what;
        // rfind with position 0 can match at the very start alone, so this is a prefix test. The
        // full error is printed when it fails.
        EXPECT_EQ(error.rfind(std::string("Bad.json: ") + c.expected, 0), 0u)
            << c.what << ": " << error;
    }
}

namespace {

/// Objects under an inactive root for the references of a component under test to point at:
/// one object per referenced type, carrying that type.
class Targets {
public:
    explicit Targets(Scene& scene) : scene_(scene) {
        root_ = scene.CreateObject("root");
        root_->SetActive(false);  // nothing under it wakes
    }
    GameObject* root() const { return root_; }
    // Returns an object or component to point a reference at. A component type is made on first
    // request and shared afterwards, while GameObject gets a new object on every call because its
    // map entry stays null.
    template <class T>
    T* Of() {
        // operator[] adds the entry before the name below is built, so made_.size() is at least 1
        // there.
        Component*& made = made_[std::type_index(typeid(T))];
        GameObject* go = nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            go = scene_.CreateObject("target" + std::to_string(made_.size()), &root_->transform());
            return go;
        } else {
            if (!made) {
                go = scene_.CreateObject(std::string("target") + T::StaticTypeName(),
                                         &root_->transform());
                made = go->AddComponent<T>();
            }
            // The downcast holds because the map key is T itself and the entry was filled by
            // AddComponent<T>.
            return static_cast<T*>(made);
        }
    }

private:
    Scene& scene_;
    GameObject* root_;
    // Plain pointers: the scene owns the objects, so a Targets must not be used after its scene is
    // gone.
    std::map<std::type_index, Component*> made_;
};

// Moves a value away from what it holds, choosing the change by type at compile time. Vectors,
// rectangles and colours change by a different amount per part, so that a mix-up of two parts
// shows.
template <class T>
void Perturb(T& v, Targets& targets) {
    using fields_detail::IsRef;
    using fields_detail::IsVector;
    if constexpr (std::is_same_v<T, bool>) {
        v = !v;
    } else if constexpr (std::is_enum_v<T>) {
        // Wraps round past the last value so the result stays valid: with a maximum of 3, a 3
        // becomes (3 + 1) % 4 = 0.
        v = static_cast<T>((static_cast<int>(v) + 1) % (EnumMax(T{}) + 1));
    } else if constexpr (std::is_same_v<T, int>) {
        v += 7;
    } else if constexpr (std::is_same_v<T, float>) {
        v += 0.25f;
    } else if constexpr (std::is_same_v<T, std::string>) {
        v += "x";
    } else if constexpr (std::is_same_v<T, Vector2>) {
        v = {v.x + 1.0f, v.y + 2.0f};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        v = {v.x + 1.0f, v.y + 2.0f, v.z + 3.0f};
    } else if constexpr (std::is_same_v<T, Rect>) {
        v = {v.x + 1.0f, v.y + 2.0f, v.width + 3.0f, v.height + 4.0f};
    } else if constexpr (std::is_same_v<T, Color>) {
        // Scaled down rather than added to, which keeps channels within 0 to 1. White becomes
        // (0.5, 0.25, 0.125, 0.75).
        v = {v.r * 0.5f, v.g * 0.25f, v.b * 0.125f, v.a * 0.75f};
    } else if constexpr (IsRef<T>::value) {
        v = targets.Of<typename Made<typename IsRef<T>::Target>::type>();
    } else if constexpr (IsVector<T>::value) {
        v.emplace_back();
        // The new element is changed too; left as made, a reference in it would be empty and there
        // would be nothing to remap.
        Perturb(v.back(), targets);
    } else {
        // The condition depends on T, so it fires only when this branch is instantiated. A list
        // with a new field type stops the build until a branch for it is added above.
        static_assert(sizeof(T) == 0, "a field type the test does not know");
    }
}

/// Changes every field `C` lists, copies the component with its tree, and checks that the copy
/// holds every configured field (references turned into the copied tree).
template <class C>
void EveryConfiguredFieldSurvivesACopy(Runtime& rt) {
    SCOPED_TRACE(C::StaticTypeName());
    Targets targets(rt.scene());
    // The component sits on the inactive root, so it does not wake, and its targets are children
    // of that root. One CloneTree therefore copies the component and what it refers to together.
    auto* original = targets.root()->AddComponent<C>();
    const C fresh;
    ForEachField<C>([&](const char* name, auto member, auto) {
        Perturb(original->*member, targets);
        // Guards the check further down: a field that Perturb left at its default would match in
        // the copy even if nothing had copied it. State fields are changed here as well.
        EXPECT_NE(FieldJson(original->*member), FieldJson(fresh.*member)) << name;
    });
    std::unique_ptr<GameObject> tree = targets.root()->CloneTree(nullptr);
    const C* copy = tree->GetComponent<C>();
    ASSERT_TRUE(copy);
    ForEachField<C>([&](const char* name, auto member, auto flags) {
        // A parameter is no constant expression, but its type carries the flags, so a fresh value
        // of that type can be tested at compile time.
        if constexpr (IsConfiguredField(decltype(flags){})) {
            EXPECT_EQ(FieldJson(copy->*member), FieldJson(original->*member)) << name;
            using T = std::remove_cv_t<std::remove_reference_t<decltype(copy->*member)>>;
            if constexpr (fields_detail::IsRef<T>::value) {
                const auto* target = (copy->*member).get();
                // Inside the lambda this returns from the current field alone; the remaining
                // fields are still checked.
                ASSERT_TRUE(target) << name;
                const GameObject* go = nullptr;
                if constexpr (std::is_same_v<typename fields_detail::IsRef<T>::Target, GameObject>)
                    go = target;
                else
                    go = target->gameObject();
                // The comparison above sees references by object name, which is the same in both
                // trees. The parent tells them apart: a reference that was not remapped still
                // hangs under the original root.
                EXPECT_EQ(go->transform().parent(), &tree->transform()) << name << " not remapped";
            }
        }
    });
}

}  // namespace

// The singletons are reset first so that instances left by earlier tests play no part, and again
// at the end while the runtime still exists.
TEST(FieldsTest, EveryListedFieldOfTheGamesComponentsSurvivesACopy) {
    Runtime rt;
    ResetSingletonsForTests();
    EveryConfiguredFieldSurvivesACopy<GameMain>(rt);
    EveryConfiguredFieldSurvivesACopy<Block>(rt);
    EveryConfiguredFieldSurvivesACopy<BatteryCtr>(rt);
    EveryConfiguredFieldSurvivesACopy<ArrowLine>(rt);
    EveryConfiguredFieldSurvivesACopy<SkinUICtr>(rt);
    EveryConfiguredFieldSurvivesACopy<StartUICtr>(rt);
    EveryConfiguredFieldSurvivesACopy<QPoolSingleton>(rt);
    EveryConfiguredFieldSurvivesACopy<Toggle>(rt);
    EveryConfiguredFieldSurvivesACopy<Button>(rt);
    ResetSingletonsForTests();
}

// Unlike the copy test, the controller sits on an active object and wakes on being added. The
// fields are changed after that, so the dump has to show current values rather than defaults.
TEST(FieldsTest, TheControllersDumpHoldsEveryListedFieldAsItIs) {
    Runtime rt;
    ResetSingletonsForTests();
    Targets targets(rt.scene());
    auto* game = rt.scene().CreateObject("GameMain")->AddComponent<GameMain>();
    ForEachField<GameMain>(
        [&](const char*, auto member, auto) { Perturb(game->*member, targets); });
    const nlohmann::json dump = StateDump::Collect()["GameMain"];
    size_t dumped = 0;
    ForEachField<GameMain>([&](const char* name, auto member, auto flags) {
        if constexpr (IsDumpedField(decltype(flags){})) {
            ++dumped;
            // value() yields null for a missing key, so a field left out of the dump fails under
            // its own name instead of throwing.
            EXPECT_EQ(dump.value(name, nlohmann::json()), FieldJson(game->*member)) << name;
        } else {
            EXPECT_FALSE(dump.contains(name)) << name;
        }
    });
    // With every listed field found, an equal count means the dump has no key beyond the list.
    EXPECT_EQ(dump.size(), dumped);
    ResetSingletonsForTests();
}
