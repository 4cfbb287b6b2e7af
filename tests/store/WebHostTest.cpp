// The browser's host, with the page stood in for by a recording function: requests reach the
// page with their table entry, only answers to waiting requests count, each once, and a
// confirmed answer grants through the bridge like the desktop host's.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/host/WebHost.h"
#include "tests/store/StoreTestKit.h"

using namespace engine;
using storetest::StoreScene;

namespace {

// A store scene on a WebHost in place of the desktop host. The base is told not to start the
// bridge, since the bridge takes its host activity in its first frame and the web host has to be
// installed before that.
struct WebStore : StoreScene {
    std::vector<HostPurchaseRequest> forwarded;
    // What the page function returns: true takes the purchase and leaves it waiting for Answer,
    // false ends it as cancelled.
    bool pageHasHost = true;
    WebHost* web = nullptr;

    WebStore() : StoreScene(false) {
        // The function captures this and writes to members of this struct, which are destroyed
        // before the StoreScene base, so it must not be called during the base's teardown.
        auto host =
            std::make_unique<WebHost>(HostModule::Of(rt), [this](const HostPurchaseRequest& r) {
                forwarded.push_back(r);
                return pageHasHost;
            });
        // Taken before the move below empties the unique_ptr; the pointer does not own the host.
        web = host.get();
        HostModule::Of(rt).SetApplication(std::move(host));
        bridge = rt.scene().CreateObject("SDKManager")->AddComponent<SDKManager>();
        rt.Advance(1);
    }
};

}  // namespace

TEST(WebHostTest, AConfirmedAnswerFromThePageGrantsOnceAtTheNextFrame) {
    WebStore s;
    ASSERT_EQ(s.host().web(), s.web);
    s.bridge->GameToAndroid("gold_1500");
    ASSERT_EQ(s.forwarded.size(), 1u);
    EXPECT_EQ(s.forwarded[0].key, "gold_1500");
    EXPECT_FALSE(s.forwarded[0].name.empty());
    EXPECT_GT(s.forwarded[0].price, 0.0f);
    EXPECT_EQ(s.host().requests()[0].answer, "asking");
    s.rt.Advance(3);
    EXPECT_EQ(s.game()->star, 0) << "nothing is granted before the page answers";

    LogCapture log;
    EXPECT_FALSE(s.web->Answer("gold_300", true)) << "a product that was never asked for";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no request waiting"));
    EXPECT_TRUE(s.web->Answer("gold_1500", true));
    EXPECT_FALSE(s.web->Answer("gold_1500", true)) << "one answer per request";
    // Answer has already returned true, yet the balance waits for the next frame, when the bridge
    // hears the result.
    EXPECT_EQ(s.game()->star, 0);
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 1500);
    EXPECT_EQ(s.host().requests()[0].answer, "confirmed");
    EXPECT_EQ(s.web->waitingRequests(), 0u);
}

TEST(WebHostTest, CancelledAnswersAndAPageWithoutAHostGrantNothing) {
    WebStore s;
    s.bridge->GameToAndroid("gold_1500");
    s.bridge->GameToAndroid("gold_300");  // one question at a time: not asked
    EXPECT_EQ(s.web->waitingRequests(), 1u);
    EXPECT_TRUE(s.web->Answer("gold_1500", false));
    s.rt.Advance(1);
    EXPECT_EQ(s.bridge->waitingFor(), "") << "the page's cancel reached the game";
    EXPECT_EQ(s.host().requests()[0].answer, "cancelled");
    s.bridge->GameToAndroid("gold_300");
    EXPECT_TRUE(s.web->Answer("gold_300", true));
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 300);

    s.pageHasHost = false;
    LogCapture log;
    s.bridge->GameToAndroid("gold_1500");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no host to take the purchase"));
    // Index 2, because the gold_300 turned away while gold_1500 was waiting left no request: the
    // list holds gold_1500, gold_300, gold_1500.
    EXPECT_EQ(s.host().requests()[2].answer, "cancelled");
    // No frame is run before this check: when the page refuses, the wait ends within GameToAndroid
    // itself.
    EXPECT_EQ(s.bridge->waitingFor(), "") << "a question the page could not take is over";
    EXPECT_FALSE(s.web->Answer("gold_1500", true));
    s.rt.Advance(1);
    EXPECT_EQ(s.game()->star, 300);
}
