// A store that refuses the write of one key, session after session, never doubles or loses a
// paid item: a credit or a doubling the file cannot take off is not used (and stays), what
// the file cannot keep is not sold (the buttons say why and no request reaches the host), and
// stars are spent only where the file takes them. A trigger in the file stands in for a key
// a disk or an outside tool refuses; a fault-injecting VFS for a disk that fills.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/host/DesktopHost.h"
#include "engine/host/HostModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Notices.h"
#include "engine/ui/Text.h"
#include "game/SaveKeys.h"
#include "game/UpgradeTrack.h"
#include "services/SDKManager.h"
#include "tests/game/ControllerTestKit.h"
#include "tests/prefs/FullDiskVfs.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "ui/RestarUICtr.h"
#include "ui/ShopUICtr.h"

using namespace engine;

namespace {

/// A trigger that refuses every write of `key`.
void Refuse(const std::string& file, const std::string& key) {
    for (const char* when : {"INSERT", "UPDATE"})
        ASSERT_EQ(prefs_test::ExecSql(file, std::string("CREATE TRIGGER refuse_") + when +
                                                " BEFORE " + when + " ON prefs WHEN NEW.key = '" +
                                                key + "' BEGIN SELECT RAISE(ABORT, 'no'); END"),
                  SQLITE_OK);
}

/// One session of the game on the data folder `dir`, at the start menu, with the store bridge
/// on the desktop host (which confirms every purchase at once).
struct Session : controller_test::ControllerWorld {
    explicit Session(const std::string& dir) : ControllerWorld(dir) {
        rt.scene().CreateObject("BallTf")->tag = "BallTf";
        rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
        Build(45);
    }
    /// A run under way, then its failure and the revive popup a second later.
    void FailARun() {
        StartRun();
        rt.Advance(90);
        game->GameFailed();
        rt.Advance(65);
    }
    bool Told(const std::string& id) {
        for (const auto& n : NoticeModule::Of(rt).State())
            if (n["id"] == id) return true;
        return false;
    }
    Button* ButtonNamed(const char* name) {
        GameObject* go = rt.scene().Find(name);
        return go ? go->GetComponent<Button>() : nullptr;
    }
    /// What the active text `name` (or the child `child` of it) says; "" when none shows.
    std::string TextOf(const char* name, const char* child = nullptr) {
        GameObject* go = rt.scene().Find(name);
        if (go && child) {
            Transform* t = go->transform().Find(child);
            go = t ? t->gameObject() : nullptr;
        }
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t && go->activeInHierarchy() ? t->text() : std::string();
    }
    size_t HostRequests() { return HostModule::Of(rt).requests().size(); }
};

void SeedPlayer(const std::string& dir, const std::function<void(PrefStore&)>& more = {}) {
    PrefStore seed(dir);
    seed.SetInt(SaveKeys::FirstOpenGame, 0);
    seed.SetInt(SaveKeys::PlayerStar, 1000);
    seed.SetInt(SaveKeys::BallCountLevel, 3);
    seed.SetInt(SaveKeys::FirepowerLevel, 2);
    seed.SetInt(SaveKeys::BallSpeedLevel, 4);
    if (more) more(seed);
}

}  // namespace

TEST(RefusedWritesTest, ACreditTheFileCannotTakeOffIsNotSpentSessionAfterSession) {
    prefs_test::TempDir dir;
    SeedPlayer(dir.path(), [](PrefStore& s) { s.SetInt(SaveKeys::ReviveCredit, 1); });
    Refuse(dir.storeFile(), SaveKeys::ReviveCredit);
    int revived = 0;
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        Session s(dir.path());
        s.FailARun();
        ASSERT_EQ(QUISingleton::Instance()->PopupNames().size(), 1u);
        EXPECT_FALSE(s.ButtonNamed("btnWatchAd")->interactable) << "the free revive says why";
        EXPECT_EQ(s.TextOf("btnWatchAd", "Sub"), "无法存档");
        s.Tap("btnWatchAd");
        // Even pressed in code, the credit is not spent while the file keeps it.
        QUISingleton::Instance()->TryGetUI<RestarUICtr>()->OnClickWatch();
        revived += s.game->gameState == GameState::playing ? 1 : 0;
        EXPECT_EQ(s.game->reviveCredit, 1);
        EXPECT_TRUE(s.Told("value-notKept"));
        EXPECT_EQ(s.HostRequests(), 0u) << "no new revive sold either";
    }
    EXPECT_EQ(revived, 0);
    ASSERT_EQ(prefs_test::ExecSql(dir.storeFile(),
                                  "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE"),
              SQLITE_OK);
    // Once the file takes it again, the paid revive is there, once.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE("a file that takes it, session " + std::to_string(session));
        Session s(dir.path());
        s.FailARun();
        s.Tap("btnWatchAd");
        // The first spends the paid credit; the next has none and is a new purchase.
        EXPECT_EQ(s.HostRequests(), session == 0 ? 0u : 1u);
    }
    PrefStore after(dir.path());
    EXPECT_EQ(after.GetInt(SaveKeys::ReviveCredit), 0);
}

TEST(RefusedWritesTest, ADoublingTheFileCannotMarkUsedWaitsInsteadOfLastingEveryRun) {
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "a full disk" : "a key the file refuses");
        prefs_test::TempDir dir;
        SeedPlayer(dir.path(), [](PrefStore& s) { s.SetInt(SaveKeys::DoubleAttribute, 1); });
        if (!fullDisk) Refuse(dir.storeFile(), SaveKeys::DoubleAttribute);
        prefs_test::FullDiskVfs vfs;
        int doubledRuns = 0;
        for (int session = 0; session < 3; ++session) {
            Session s(dir.path());
            vfs.Fill(fullDisk);
            s.StartRun();
            doubledRuns += s.game->firepowerLevel == 4 ? 1 : 0;
            EXPECT_EQ(s.game->firepowerLevel, 2);
            EXPECT_TRUE(s.Told("value-notKept"));
            vfs.Fill(false);
        }
        EXPECT_EQ(doubledRuns, 0);
        PrefStore after(dir.path());
        EXPECT_EQ(after.GetInt(SaveKeys::DoubleAttribute), 1) << "still bought, still waiting";
    }
}

TEST(RefusedWritesTest, WhatTheFileWouldNotKeepIsNotSoldAndTheShopSaysWhy) {
    struct Case {
        const char* refusedKey;
        bool packsForSale;
        bool doubleCoinForSale;
    };
    for (const Case& c :
         {Case{SaveKeys::DoubleCoin, true, false}, Case{SaveKeys::PlayerStar, false, false}}) {
        SCOPED_TRACE(c.refusedKey);
        prefs_test::TempDir dir;
        SeedPlayer(dir.path());
        Refuse(dir.storeFile(), c.refusedKey);
        Session s(dir.path());
        ASSERT_TRUE(s.Tap("btnShop"));
        EXPECT_EQ(s.ButtonNamed("btnBuyStar1")->interactable, c.packsForSale);
        EXPECT_EQ(s.ButtonNamed("btnBuyStar5")->interactable, c.doubleCoinForSale);
        EXPECT_EQ(s.TextOf("txtSaleOff"), "暂停购买：存档无法写入");
        for (const char* button : {"btnBuyStar5", "btnBuyStar1"}) s.Tap(button);
        QUISingleton::Instance()->TryGetUI<ShopUICtr>()->OnClickDouble();
        EXPECT_EQ(s.HostRequests(), c.packsForSale ? 1u : 0u) << "only what can be kept is sold";
        // Stars are spent only where the file takes the balance.
        s.game->star = 1000;
        EXPECT_EQ(UpgradeTrack::Of(UpgradeId::Fire).Buy(*s.game), c.packsForSale);
    }
}

TEST(RefusedWritesTest, ADiskThatFillsStopsTheSalesAndTheUsesUntilThereIsRoom) {
    prefs_test::TempDir dir;
    SeedPlayer(dir.path(), [](PrefStore& s) { s.SetInt(SaveKeys::ReviveCredit, 1); });
    prefs_test::FullDiskVfs vfs;
    Session s(dir.path());
    vfs.Fill(true);
    ASSERT_TRUE(s.Tap("btnShop"));
    EXPECT_FALSE(s.ButtonNamed("btnBuyStar1")->interactable);
    EXPECT_EQ(s.TextOf("txtSaleOff"), "暂停购买：存储空间已满");
    EXPECT_FALSE(UpgradeTrack::Of(UpgradeId::Fire).Buy(*s.game));
    EXPECT_EQ(s.game->star, 1000);
    EXPECT_TRUE(s.Told("value-notKept"));
    // Room again: the shop sells once it looks again.
    vfs.Fill(false);
    QUISingleton::Instance()->ClosePopupPanel();
    ASSERT_TRUE(s.Tap("btnShop"));
    EXPECT_TRUE(s.ButtonNamed("btnBuyStar1")->interactable);
    EXPECT_FALSE(s.TextOf("txtSaleOff").size());
}

TEST(RefusedWritesTest, TheQuitPopupSaysWhatIsNotSavedAndOffersToWait) {
    prefs_test::TempDir dir;
    SeedPlayer(dir.path());
    Session s(dir.path());
    SDKManager* bridge = SDKManager::Instance();
    HostModule::Of(s.rt).desktop()->SetMode(HostMode::Ask);
    bridge->GameToAndroid("gold_1500");
    // The file starts refusing the balance between the question and the confirmation.
    Refuse(dir.storeFile(), SaveKeys::PlayerStar);
    s.rt.Advance(1);
    ASSERT_TRUE(s.Tap(DesktopHost::kConfirmButton));  // the player pays on the host
    s.rt.Advance(30);                                 // the host's card is gone
    EXPECT_EQ(s.game->star, 2500) << "paid: the player has it in this session";
    EXPECT_TRUE(s.Told("value-owed"));

    auto quitTexts = [&] {
        return s.TextOf("txtSub") + "|" + s.TextOf("btnCancle", "Text") + "|" +
               s.TextOf("btnConfirm", "Text");
    };
    Input::InjectKey(KeyCode::Escape);
    s.rt.Advance(2);
    ASSERT_EQ(QUISingleton::Instance()->PopupNames(), std::vector<std::string>{"QuitUICtr"});
    EXPECT_EQ(quitTexts(), "有购买尚未保存，请稍等|等待|仍然退出");
    // Waiting while the file takes it again: the purchase is stored, once, and said to be.
    ASSERT_EQ(prefs_test::ExecSql(dir.storeFile(),
                                  "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE"),
              SQLITE_OK);
    ASSERT_TRUE(s.Tap("btnCancle"));
    EXPECT_TRUE(QUISingleton::Instance()->PopupNames().empty()) << "waiting, the game goes on";
    EXPECT_FALSE(s.game->HasUnsaved());
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 2500);
    EXPECT_TRUE(s.Told("value-owedSaved"));
    s.rt.Frame(1.0);  // past the double-press window of the back key
    Input::InjectKey(KeyCode::Escape);
    s.rt.Advance(2);
    EXPECT_EQ(quitTexts(), "进度会自动保存|取消|退出");
}
