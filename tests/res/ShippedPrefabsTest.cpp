// Every shipped prefab and the scene load, and every child name the panel code looks up exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/res/AssetPaths.h"
#include "engine/res/Resources.h"
#include "framework/ui/QUIPanel.h"
#include "framework/ui/QUISingleton.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// The child names each panel finds with GetGo; panels add theirs here as they grow.
const std::map<std::string, std::vector<std::string>>& RequiredNames() {
    // Each key is the path handed to Resources::LoadPrefab, and its last segment must also be the
    // panel's type name and the root object's name. The listed names may sit at any depth under
    // the root. The map is built on the first call and handed out by reference, so callers can
    // iterate over an entry without copying it.
    static const std::map<std::string, std::vector<std::string>> names = {
        {"Prefabs/UI/StartUICtr",
         {"btnStart", "btnShop", "btnSkin", "txtBest", "txtStar", "txtRecord", "btnAddStar",
          "btnSet", "btnUpgrade", "btnSound", "btnSignIn", "imgSetBg", "imgPoint", "btnLanguage",
          "txtLanguage"}},
        {"Prefabs/UI/InGameUICtr",
         {"btnStop", "btnStopBG", "imgBreath", "imgBuffTime", "imgFailLine", "imgPeople",
          "txtBallCount", "txtBuffName", "txtScore", "txtStar", "Send"}},
        {"Prefabs/UI/PauseUICtr", {"btnMenu", "btnNext"}},
        {"Prefabs/UI/RestarUICtr", {"txtTime", "imgBg", "btnWatchAd"}},
        {"Prefabs/UI/SkinUICtr",
         {"txtTitle", "txtStar", "btnSkin", "btnBall", "imgSkinBox", "imgBallBox", "btnBuyStar",
          "imgBg", "btnUse0", "btnUse8", "btnBallUse5", "btnBuy1", "btnBuy8", "btnBallBuy4",
          "btnBallBuy5", "imgNew1", "imgNew6"}},
        {"Prefabs/UI/SettlementUICtr",
         {"btnBuyStar1", "btnUpCount", "btnUpFire", "btnUpSpeed", "btnWatchAd", "imgBg", "txtCount",
          "txtCountCost", "txtCurrentStar", "txtFireCost", "txtFireLevel", "txtRecord", "txtScore",
          "txtSpeedCost", "txtSpeedLevel", "txtStar"}},
        {"Prefabs/UI/ShopUICtr",
         {"btnBuyStar1", "btnBuyStar2", "btnBuyStar3", "btnBuyStar4", "btnBuyStar5", "btnClose",
          "imgBg", "txtStar"}},
        {"Prefabs/UI/UpgradeUICtr",
         {"btnAddStar", "btnBuyStar1", "btnUpCount", "btnUpFire", "btnUpSpeed", "btnWatchAd",
          "imgBg", "txtCount", "txtCountCost", "txtFireCost", "txtFireLevel", "txtSpeedCost",
          "txtSpeedLevel", "txtStar"}},
        {"Prefabs/UI/QuitUICtr", {"btnConfirm", "btnCancle", "txtShow"}},
        {"Prefabs/UI/SignInUICtr",
         {"btnClose", "btnSignIn", "imgAlready1", "imgAlready7", "imgBg"}},
        {"Prefabs/UI/UsingUICtr", {"btnClose", "btnPlay", "imgBg", "imgItemShow", "txtItem"}},
    };
    return names;
}

// Depth-first search that compares each child before descending into it. The starting object's own
// name is never compared, so a root that happens to carry the wanted name does not count. The
// pointer is dereferenced at once and must not be null.
bool HasDescendant(const GameObject* go, const std::string& name) {
    for (Transform* c : go->transform().children())
        if (c->gameObject()->name == name || HasDescendant(c->gameObject(), name)) return true;
    return false;
}

}  // namespace

TEST(ShippedPrefabsTest, EveryPrefabLoads) {
    Runtime rt;
    const fs::path root = fs::path(AssetPaths::Root());
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Prefabs")) {
        if (entry.path().extension() != ".json") continue;
        // Turns a file into the form LoadPrefab takes: relative to the asset root, no extension,
        // forward slashes on every platform. For example, PauseUICtr.json under Prefabs/UI becomes
        // "Prefabs/UI/PauseUICtr".
        std::string rel = fs::relative(entry.path(), root).replace_extension().generic_string();
        std::string error;
        // A non-fatal check, so one run reports every prefab that fails to load, each with its own
        // error text.
        EXPECT_TRUE(Resources::LoadPrefab(rel, &error)) << rel << ": " << error;
        ++count;
    }
    // Without a lower bound, a folder holding no prefabs would pass, because the loop body would
    // never run. Eleven is the number of panel templates in RequiredNames; further prefabs only
    // raise the count.
    EXPECT_GE(count, 11);
    std::string error;
    EXPECT_TRUE(Resources::LoadSceneTree("Scenes/Main", &error)) << error;
}

TEST(ShippedPrefabsTest, PanelTemplatesCarryTheirPanelAndTheNamesTheCodeLooksUp) {
    Runtime rt;
    // Every path of the panel manager has an entry here, and the other way round.
    std::vector<std::pair<std::string, std::string>> fields = QUISingleton::PanelPath().Fields();
    // Equal sizes plus the lookup of each path below show that the two sets match, provided no two
    // fields share a path.
    ASSERT_EQ(fields.size(), RequiredNames().size());
    for (const auto& [field, path] : fields) {
        SCOPED_TRACE(path);
        // Must stop the test on a miss, since the at(path) call further down would throw.
        ASSERT_TRUE(RequiredNames().count(path));
        GameObject* tpl = Resources::LoadPrefab(path);
        ASSERT_TRUE(tpl);
        QUIPanel* panel = tpl->GetComponent<QUIPanel>();
        ASSERT_TRUE(panel);
        // Ties three names together: for "Prefabs/UI/PauseUICtr" the component must report
        // "PauseUICtr" and the root object must be called the same.
        EXPECT_EQ(path, std::string("Prefabs/UI/") + panel->TypeName());
        EXPECT_EQ(tpl->name, panel->TypeName());
        for (const std::string& name : RequiredNames().at(path))
            EXPECT_TRUE(HasDescendant(tpl, name)) << name;
    }
}
