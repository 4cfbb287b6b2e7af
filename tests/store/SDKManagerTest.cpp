// The store bridge: what each purchase result grants, raises and stores, and what a purchase
// request sends to the host, through a real preference store and the desktop host.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/QSDKManager.h"
#include "tests/store/StoreTestKit.h"

using namespace engine;
using storetest::StoreScene;

TEST(SDKManagerGrantTest, EachResultGrantsItsProductRaisesItsEventAndStoresTheBalance) {
    struct Case {
        const char* message;
        int starsAdded;
        bool doubleBuff;
        const char* doubleCoin;  ///< what "DoubleCoin" reads afterwards
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"gold_300", 300, false, "", {EventName::UpdateCoinShow}},
        {"gold_1500", 1500, false, "", {EventName::UpdateCoinShow}},
        {"gold_7000", 7700, false, "", {EventName::UpdateCoinShow}},
        {"gold_20000", 25000, false, "", {EventName::UpdateCoinShow}},
        {"attribute_double", 0, true, "", {EventName::ShowDoubleBtnState}},
        {"Resurrection_life", 0, false, "", {EventName::Reborn}},
        {"gold_double", 0, false, "true", {EventName::ShowBtnState}},
        // Outside the table (exact, case-sensitive keys): nothing but the balance rewrite.
        {"Gold_300", 0, false, "", {}},
        {"gold_300 ", 0, false, "", {}},
        {"", 0, false, "", {}},
        {"cancelled", 0, false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("message \"") + c.message + "\"");
        StoreScene s;
        s.game()->star = 42;  // differs from the stored value, so every result must write it
        PlayerPrefs::SetInt(SaveKeys::PlayerStar, 7);

        s.bridge->GetPayMessgae(c.message);

        EXPECT_EQ(s.bridge->MessageFromAndroid, c.message);
        EXPECT_EQ(s.game()->star, 42 + c.starsAdded);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 42 + c.starsAdded);
        EXPECT_EQ(s.game()->isDoubleBuff, c.doubleBuff);
        EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::DoubleCoin), c.doubleCoin);
        EXPECT_EQ(s.events.raised, c.events);
    }
}

TEST(SDKManagerGrantTest, ResultsAccumulateAndListenersSeeTheNewBalance) {
    StoreScene s;
    int seen = -1;
    struct Probe {
        int* seen;
        void Read() { *seen = GameMain::Instance()->star; }
    } probe{&seen};
    QEventSingleton::Instance()->AddEvent(EventName::UpdateCoinShow, &probe, &Probe::Read);

    s.bridge->GetPayMessgae("gold_300");
    s.bridge->GetPayMessgae("gold_300");
    EXPECT_EQ(s.game()->star, 600);
    EXPECT_EQ(seen, 600);  // the balance is credited before the event is raised
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 600);

    // A later "gold_double" keeps the balance it does not change.
    s.bridge->GetPayMessgae("gold_double");
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 600);
    EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::DoubleCoin), "true");
}

TEST(SDKManagerRequestTest, StartLogsInAndEveryKnownKeyAsksTheHostToPayWithItsTableEntry) {
    StoreScene s;
    ASSERT_NE(s.bridge->_jo, nullptr);
    ASSERT_NE(s.bridge->_jc, nullptr);
    EXPECT_EQ(s.host().calls(), (std::vector<std::string>{"login", "Check"}));

    s.desktop().SetMode(HostMode::Cancel);  // only the requests matter here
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
    for (const Expected& e : expected) s.bridge->GameToAndroid(e.key);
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
    StoreScene s(/*startBridge=*/false);
    QSDKManager* ads = QSDKManager::Instance();
    EXPECT_FALSE(ads->IsLoadBannerAds);
    ads->LoadBannerAdsSus();
    EXPECT_TRUE(ads->IsLoadBannerAds);
    ads->PlayAdmobAds(eAdsType::Gaming_NewGame);
    ads->Init();
    EXPECT_FALSE(ads->IsLoadBannerAds);
}
