// The store bridge: what each purchase result grants, raises and stores, and what a purchase
// request sends to the host, through a real preference store and the desktop host.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/QSDKManager.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/store/StoreTestKit.h"

using namespace engine;
using storetest::StoreScene;

namespace {

/// A store scene whose host asks the player and waits: the test answers as the host would.
struct WaitingStore : StoreScene {
    WaitingStore() { desktop().SetMode(HostMode::Ask); }
    /// The host reports `message` paid; delivered at the next frame.
    void Paid(const std::string& message) {
        host().PostResult(message);
        rt.Advance(1);
    }
};

}  // namespace

TEST(SDKManagerGrantTest, AnAskedPurchaseIsGrantedOnceWithItsKeyStoredBesideTheBalance) {
    struct Case {
        const char* key;
        int starsAdded;
        const char* productKey;  ///< the key stored with the balance, "" for star packs
        std::string stored;      ///< what it reads afterwards
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"gold_300", 300, "", "", {EventName::UpdateCoinShow}},
        {"gold_1500", 1500, "", "", {EventName::UpdateCoinShow}},
        {"gold_7000", 7700, "", "", {EventName::UpdateCoinShow}},
        {"gold_20000", 25000, "", "", {EventName::UpdateCoinShow}},
        {"attribute_double", 0, "DoubleAttribute", "1", {EventName::ShowDoubleBtnState}},
        {"Resurrection_life", 0, "ReviveCredit", "1", {EventName::Reborn}},
        {"gold_double", 0, "DoubleCoin", "true", {EventName::ShowBtnState}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WaitingStore s;
        s.game()->star = 42;  // differs from the stored value: a grant stores the balance
        PlayerPrefs::SetInt(SaveKeys::PlayerStar, 7);
        s.bridge->GameToAndroid(c.key);
        EXPECT_EQ(s.bridge->waitingFor(), c.key);

        s.Paid(c.key);
        EXPECT_EQ(s.bridge->waitingFor(), "");
        EXPECT_EQ(s.bridge->MessageFromAndroid, c.key);
        EXPECT_EQ(s.game()->star, 42 + c.starsAdded);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 42 + c.starsAdded);
        if (*c.productKey) {
            const std::string stored = c.stored == "true"
                                           ? PlayerPrefs::GetString(c.productKey)
                                           : std::to_string(PlayerPrefs::GetInt(c.productKey));
            EXPECT_EQ(stored, c.stored);
        }
        EXPECT_EQ(s.game()->isDoubleBuff, std::string(c.key) == "attribute_double");
        EXPECT_EQ(s.game()->reviveCredit, std::string(c.key) == "Resurrection_life" ? 1 : 0);
        EXPECT_EQ(s.events.raised, c.events);

        // The same answer again (a replay, a second message for one purchase): nothing.
        s.Paid(c.key);
        EXPECT_EQ(s.game()->star, 42 + c.starsAdded);
        EXPECT_EQ(s.events.raised, c.events);
    }
}

TEST(SDKManagerGrantTest, AnswersTheGameDidNotAskForGrantNothingAndWriteNothing) {
    WaitingStore s;
    LogCapture log;
    // Nothing asked yet: a real key, a case variant, noise.
    for (const char* message : {"gold_20000", "Gold_300", "gold_300 ", "", "cancelled"}) {
        s.Paid(message);
        EXPECT_EQ(s.bridge->MessageFromAndroid, message);
    }
    EXPECT_EQ(storetest::CountWith(log, LogLevel::Warning, "没有在等待的购买"), 5);
    EXPECT_EQ(s.game()->star, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar));
    EXPECT_TRUE(s.events.raised.empty());

    // Asked for 300 stars: an answer for another product is not it, and the question stays.
    s.bridge->GameToAndroid("gold_300");
    s.Paid("gold_20000");
    EXPECT_EQ(s.game()->star, 0);
    EXPECT_EQ(s.bridge->waitingFor(), "gold_300");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "不符"));
    s.Paid("gold_300");
    EXPECT_EQ(s.game()->star, 300);
    // One real purchase and its replay: 300, not 600.
    s.Paid("gold_300");
    EXPECT_EQ(s.game()->star, 300);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 300);
}

TEST(SDKManagerGrantTest, BalancesNearTheTopSaturateInsteadOfWrapping) {
    WaitingStore s;
    s.game()->star = 2147483000;
    s.bridge->GameToAndroid("gold_20000");
    s.Paid("gold_20000");
    EXPECT_EQ(s.game()->star, 2147483647);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 2147483647);
}

TEST(SDKManagerGrantTest, TheBalanceAndTheProductsKeyAreStoredTogetherOrNotAtAll) {
    WaitingStore s;
    s.game()->star = 42;
    PlayerPrefs::SetInt(SaveKeys::PlayerStar, 7);
    // The store refuses the product's key (a trigger stands in for a failing disk).
    ASSERT_EQ(prefs_test::ExecSql(s.dir.storeFile(),
                                  "CREATE TRIGGER no_key BEFORE INSERT ON prefs WHEN "
                                  "NEW.key = 'DoubleCoin' BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              SQLITE_OK);
    LogCapture log;
    s.bridge->GameToAndroid("gold_double");
    s.Paid("gold_double");
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 7) << "no balance without its key";
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::DoubleCoin));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "购买结果没有存下"));
    // Paid for: the screens still hear of it.
    EXPECT_EQ(s.events.raised, std::vector<std::string>{EventName::ShowBtnState});
}

TEST(SDKManagerRequestTest, OneQuestionAtATimeAndAnUnpaidEndLetsTheNextOneAsk) {
    WaitingStore s;
    LogCapture log;
    s.bridge->GameToAndroid("gold_300");
    s.bridge->GameToAndroid("gold_1500");
    s.bridge->GameToAndroid("gold_300");
    EXPECT_EQ(s.host().requests().size(), 1u);
    EXPECT_EQ(storetest::CountWith(log, LogLevel::Warning, "还在等待gold_300的购买结果"), 2);

    // The player cancels on the host: the game is told and may ask again.
    s.Tap(s.Centre(DesktopHost::kCancelButton));
    s.rt.Advance(1);
    EXPECT_EQ(s.bridge->waitingFor(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "购买没有完成：gold_300"));
    // A late "paid" for the cancelled purchase grants nothing.
    s.Paid("gold_300");
    EXPECT_EQ(s.game()->star, 0);
    s.bridge->GameToAndroid("gold_1500");
    ASSERT_EQ(s.host().requests().size(), 2u);
    EXPECT_EQ(s.host().requests()[1].key, "gold_1500");
}

TEST(SDKManagerRequestTest, StartLogsInAndEveryKnownKeyAsksTheHostToPayWithItsTableEntry) {
    StoreScene s;
    ASSERT_NE(s.bridge->_jo, nullptr);
    ASSERT_NE(s.bridge->_jc, nullptr);
    EXPECT_EQ(s.host().calls(), (std::vector<std::string>{"login", "Check"}));

    s.desktop().SetMode(HostMode::Cancel);  // only the requests matter here; each ends unpaid
    struct Expected {
        const char* key;
        float price;
        const char* name;
        const char* description;
    };
    const Expected expected[] = {
        {"gold_300", 6.0f, "300金币", "购买获得300金币"},
        {"gold_1500", 30.0f, "1500金币", "购买获得1500金币"},
        {"gold_7000", 128.0f, "7000金币", "购买获得7000金币"},
        {"gold_20000", 328.0f, "20000金币", "购买获得20000金币"},
        {"attribute_double", 1.99f, "双倍属性", "购买获得一次双倍属性的buff,持续一局"},
        {"Resurrection_life", 1.99f, "复活", "复活并继续游戏"},
        {"gold_double", 30.0f, "永久双倍金币", "购买获得永久游戏所得金币双倍的加成"},
    };
    for (const Expected& e : expected) {
        s.bridge->GameToAndroid(e.key);
        s.rt.Advance(1);  // the unpaid end reaches the bridge: the next question may be asked
    }
    ASSERT_EQ(s.host().requests().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const HostPurchaseRequest& r = s.host().requests()[i];
        EXPECT_EQ(r.key, expected[i].key);
        EXPECT_FLOAT_EQ(r.price, expected[i].price) << r.key;
        EXPECT_EQ(r.name, expected[i].name);
        EXPECT_EQ(r.description, expected[i].description);
    }
}

TEST(SDKManagerRequestTest, EmptyOrUnknownKeysAskNothing) {
    StoreScene s;
    LogCapture log;
    for (const char* key : {"", "gold_301", "GOLD_300", "gold_300 "}) s.bridge->GameToAndroid(key);
    EXPECT_TRUE(s.host().requests().empty());
    EXPECT_EQ(s.host().calls().size(), 2u);  // login and Check only
    EXPECT_EQ(log.Count(LogLevel::Error, "获得不到JAVA对象"), 0);
}

TEST(SDKManagerRequestTest, ARequestBeforeTheBridgeStartedIsDroppedAndTheNextOneWorks) {
    StoreScene s(/*startBridge=*/false);
    LogCapture log;
    // Not in the scene: the first purchase request makes the bridge, which starts only at its
    // first frame, so this request has no host activity.
    SDKManager::Instance()->GameToAndroid("gold_300");
    EXPECT_EQ(log.Count(LogLevel::Error, "获得不到JAVA对象"), 1);
    EXPECT_EQ(SDKManager::Instance()->_jo, nullptr);

    s.rt.Advance(1);
    EXPECT_EQ(s.host().calls(), (std::vector<std::string>{"login", "Check"}));
    SDKManager::Instance()->GameToAndroid("gold_300");
    EXPECT_EQ(log.Count(LogLevel::Error, "获得不到JAVA对象"), 1);
    ASSERT_EQ(s.host().requests().size(), 1u);
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 300);
}

TEST(SDKManagerRequestTest, AHostWithoutAnActivityLeavesTheBridgeWithoutOne) {
    struct NoHost : HostApplication {
        std::shared_ptr<HostClass> FindClass(const std::string&) override { return nullptr; }
    };
    StoreScene s(/*startBridge=*/false);
    s.host().SetApplication(std::make_unique<NoHost>());
    auto* bridge = s.rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
    s.rt.Advance(1);
    LogCapture log;
    bridge->GameToAndroid("gold_300");
    EXPECT_EQ(log.Count(LogLevel::Error, "获得不到JAVA对象"), 1);
    EXPECT_EQ(s.game()->star, 0);
}

TEST(QSDKManagerTest, BannerFlagIsTheOnlyState) {
    StoreScene s;
    QSDKManager* ads = QSDKManager::Instance();
    EXPECT_FALSE(ads->IsLoadBannerAds);
    ads->LoadBannerAdsSus();
    EXPECT_TRUE(ads->IsLoadBannerAds);
    ads->Init();
    EXPECT_FALSE(ads->IsLoadBannerAds);

    // The placeholders change nothing, whichever way the flag stands: not the flag, not the
    // store, no event, no purchase request, no balance, not a line of log.
    struct Placeholder {
        const char* name;
        void (*call)(QSDKManager&);
    };
    const Placeholder placeholders[] = {
        {"LoadBannerAds", [](QSDKManager& a) { a.LoadBannerAds(); }},
        {"LoadInterstialAds", [](QSDKManager& a) { a.LoadInterstialAds(); }},
        {"LoadVideo", [](QSDKManager& a) { a.LoadVideo(); }},
        {"StartPlayVideo", [](QSDKManager& a) { a.StartPlayVideo(); }},
        {"VideoPlayFinsh", [](QSDKManager& a) { a.VideoPlayFinsh(); }},
        {"VideoPlaFail", [](QSDKManager& a) { a.VideoPlaFail(); }},
        {"PlayAdmobAds(Menu_StartGame)",
         [](QSDKManager& a) { a.PlayAdmobAds(eAdsType::Menu_StartGame); }},
        {"PlayAdmobAds(Gaming_NewGame)",
         [](QSDKManager& a) { a.PlayAdmobAds(eAdsType::Gaming_NewGame); }},
    };
    s.game()->star = 42;
    const nlohmann::json stored = s.store->AllValuesJson();
    for (bool loaded : {false, true}) {
        if (loaded) ads->LoadBannerAdsSus();
        for (const Placeholder& p : placeholders) {
            SCOPED_TRACE(p.name);
            {
                LogCapture log;
                p.call(*ads);
                EXPECT_TRUE(log.records().empty());
            }
            s.rt.Advance(1);  // nothing was left for a later frame either
            EXPECT_EQ(ads->IsLoadBannerAds, loaded);
            EXPECT_EQ(s.store->AllValuesJson(), stored);
            EXPECT_TRUE(s.events.raised.empty());
            EXPECT_EQ(s.desktop().waitingRequests(), 0u);
            EXPECT_FALSE(s.desktop().asking());
            EXPECT_EQ(s.game()->star, 42);
        }
    }
}
