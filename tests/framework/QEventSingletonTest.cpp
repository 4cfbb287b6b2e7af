// The event bus: subscription by (receiver, method), the four independent kinds, raising
// from a snapshot of the list, and the logged failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/QEventSingleton.h"

using namespace engine;

namespace {

// A listener that records what it heard, in order, into a shared journal.
struct Listener {
    // Points at the fixture's journal, so calls to different listeners land in one vector and
    // their relative order can be compared.
    std::vector<std::string>* journal;
    std::string id;
    void Hear() { journal->push_back(id); }
    void Other() { journal->push_back(id + ".other"); }
    // The cast drops the fraction, so 2.0f is written as "a:2" and the expected strings need no
    // decimals.
    void HearFloat(float v) { journal->push_back(id + ":" + std::to_string(static_cast<int>(v))); }
    void HearStr(const std::string& s) { journal->push_back(id + ":" + s); }
    void HearSender(Object* go, const QEventArgs&) {
        journal->push_back(id + (go ? ":sender" : ":none"));
    }
    // Writes to the journal before throwing, so a test can see that the handler was reached even
    // though it failed.
    void Fail() {
        journal->push_back(id);
        throw std::runtime_error("boom");
    }
};

// Unsubscribes from inside its own call, which changes the "Tick" list while a raise is walking
// it. The name is fixed here, so it has to be subscribed under "Tick".
struct SelfRemover {
    int calls = 0;
    void Once() {
        ++calls;
        QEventSingleton::Instance()->RemoveEvent("Tick", this, &SelfRemover::Once);
    }
};

// A receiver whose lifetime belongs to a scene object. It counts in its own field, because
// AddComponent creates it without a journal.
class ListeningCtr : public Component {
    BS_COMPONENT(ListeningCtr)
public:
    int heard = 0;
    void Hear() { ++heard; }
};

class QEventSingletonTest : public ::testing::Test {
protected:
    // The reset comes before Instance(), so the pointer kept in bus is the one the handlers reach
    // through Instance() during the test.
    void SetUp() override {
        ResetSingletonsForTests();
        bus = QEventSingleton::Instance();
        bus->Init();
    }
    void TearDown() override { ResetSingletonsForTests(); }

    // Returns by value, while subscriptions take an address. Keep the result in a named local that
    // outlives the raises.
    Listener Make(const std::string& id) { return Listener{&journal, id}; }

    QEventSingleton* bus = nullptr;
    std::vector<std::string> journal;
};

// Expected error text for RunEvent and GetEvent alike. The punctuation mixes a full-width colon
// with an ASCII comma and has to stay that way to match the log.
std::string NotRunnable(const std::string& name) {
    return "没有注册过事件：" + name + ",不能运行";
}
// Differs from NotRunnable only in its ending, which tells a failed removal from a failed raise.
std::string NotRemovable(const std::string& name) {
    return "没有注册过事件：" + name + ",不能移除";
}

}  // namespace

TEST(EventNameTest, EachConstantEqualsItsName) {
    EXPECT_STREQ(EventName::CoinsNumShow, "CoinsNumShow");
    EXPECT_STREQ(EventName::ShowBuffTime, "ShowBuffTime");
    EXPECT_STREQ(EventName::UpdateSkinBtnShow, "UpdateSkinBtnShow");
}

TEST_F(QEventSingletonTest, NeverSubscribedLogsInEveryKindAndCallsNothing) {
    Listener a = Make("a");
    // Gives the bus one real subscriber under another name, so the empty journal also shows that a
    // miss doesn't fall through to it.
    bus->AddEvent("Other", &a, &Listener::Hear);
    LogCapture log;
    bus->RunEvent(EventName::CoinsNumShow);
    bus->RunEvent(EventName::ShowBuffTime, 1.0f);
    bus->RunEvent(EventName::Reborn, std::string("x"));
    bus->RunEvent(EventName::GetCoinShow, nullptr, QEventArgs::Empty());
    EXPECT_TRUE(journal.empty());
    for (const char* name : {EventName::CoinsNumShow, EventName::ShowBuffTime, EventName::Reborn,
                             EventName::GetCoinShow})
        EXPECT_EQ(log.Count(LogLevel::Error, NotRunnable(name)), 1) << name;
    // One error for each of the four raises and nothing besides.
    EXPECT_EQ(log.records().size(), 4u);
}

TEST_F(QEventSingletonTest, RaisesInSubscriptionOrderWithTheValue) {
    Listener a = Make("a"), b = Make("b");
    bus->AddEvent(EventName::ShowBreath, &a, &Listener::HearFloat);
    bus->AddEvent(EventName::ShowBreath, &b, &Listener::HearFloat);
    bus->AddEvent("Name", &b, &Listener::HearStr);
    bus->AddEvent("Sender", &a, &Listener::HearSender);
    Runtime rt;
    GameObject* sender = rt.scene().CreateObject("sender");
    bus->RunEvent(EventName::ShowBreath, 2.0f);
    bus->RunEvent("Name", std::string("skin3"));
    bus->RunEvent("Sender", sender, QEventArgs::Empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"a:2", "b:2", "b:skin3", "a:sender"}));
}

TEST_F(QEventSingletonTest, DoubleSubscriptionRunsTwiceAndOneRemoveLeavesOne) {
    Listener a = Make("a"), b = Make("b");
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->AddEvent("Tick", &b, &Listener::Hear);
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->RunEvent("Tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a"}));

    // Identity is the pair (receiver, method): neither b's Hear nor a's Other is a's Hear.
    journal.clear();
    bus->RemoveEvent("Tick", &a, &Listener::Other);
    // The list is a, b, a here. Dropping the last a leaves a, b; dropping the first would leave b,
    // a and fail the check below.
    bus->RemoveEvent("Tick", &a, &Listener::Hear);  // the last occurrence goes
    bus->RunEvent("Tick");
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
}

TEST_F(QEventSingletonTest, EmptiedListIsSilentToRaiseButGetEventLogs) {
    Listener a = Make("a");
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->AddEvent("Tack", &a, &Listener::Hear);
    bus->RemoveEvent("Tick", &a, &Listener::Hear);
    // Empties the list by name, where the line above does it by removing the only pair. Both must
    // leave the name known to RunEvent.
    bus->RemoveTheEventAllAction("Tack");
    LogCapture log;
    bus->RunEvent("Tick");
    bus->RunEvent("Tack");
    EXPECT_TRUE(log.records().empty());
    // An empty std::function converts to false, so callers can test the result before calling it.
    EXPECT_FALSE(bus->GetEvent("Tick"));
    EXPECT_FALSE(bus->GetEvent("Tack"));
    EXPECT_EQ(log.Count(LogLevel::Error, NotRunnable("Tick")), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, NotRunnable("Tack")), 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(QEventSingletonTest, RemovingFromUnknownNamesLogs) {
    Listener a = Make("a");
    bus->AddEvent("Float", &a, &Listener::HearFloat);
    LogCapture log;
    bus->RemoveEvent("Nope", &a, &Listener::Hear);
    bus->RemoveTheEventAllAction("Float");  // only the no-argument table counts here
    // "Float" has only a float subscriber, so this no-argument removal misses as well. Together
    // with the line above that makes two errors, and the float subscription survives both.
    bus->RemoveEvent("Float", &a, &Listener::Hear);
    EXPECT_EQ(log.Count(LogLevel::Error, NotRemovable("Nope")), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, NotRemovable("Float")), 2);
    bus->RunEvent("Float", 5.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:5"}));
}

TEST_F(QEventSingletonTest, KindsAreIndependent) {
    Listener a = Make("a"), b = Make("b");
    bus->AddEvent(EventName::ShowBuffTime, &a, &Listener::HearFloat);
    // Same name, different kind: the method's signature picks the table at subscription, as the
    // argument does at the raise.
    bus->AddEvent(EventName::ShowBuffTime, &b, &Listener::Hear);
    bus->RunEvent(EventName::ShowBuffTime);
    EXPECT_EQ(journal, (std::vector<std::string>{"b"}));
    journal.clear();
    bus->RunEvent(EventName::ShowBuffTime, 0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:0"}));
}

TEST_F(QEventSingletonTest, RaiseWalksTheListAsItStoodWhenItBegan) {
    SelfRemover remover;
    Listener late = Make("late");
    struct Subscriber {
        Listener* late;
        void Add() { QEventSingleton::Instance()->AddEvent("Tick", late, &Listener::Hear); }
    } subscriber{&late};
    bus->AddEvent("Tick", &remover, &SelfRemover::Once);
    bus->AddEvent("Tick", &subscriber, &Subscriber::Add);

    // The walk covers remover and subscriber. Afterwards the list holds subscriber and late, since
    // remover took itself out and Add appended late.
    bus->RunEvent("Tick");
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(journal.empty());  // added during the raise: heard from the next one on

    // Leaves late alone in the list; otherwise the next raise would subscribe it a second time.
    bus->RemoveEvent("Tick", &subscriber, &Subscriber::Add);
    bus->RunEvent("Tick");
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"late"}));
}

TEST_F(QEventSingletonTest, ThrowingHandlerStopsTheWalkWithoutEscaping) {
    Listener a = Make("a"), b = Make("b"), c = Make("c");
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->AddEvent("Tick", &b, &Listener::Fail);
    bus->AddEvent("Tick", &c, &Listener::Hear);
    LogCapture log;
    EXPECT_NO_THROW(bus->RunEvent("Tick"));
    // c is absent because the exception from b ends the walk; it is caught inside RunEvent and its
    // text is logged.
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(QEventSingletonTest, GetEventCombinesTheListAsItIsNow) {
    Listener a = Make("a"), b = Make("b");
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->AddEvent("Tick", &b, &Listener::Hear);
    std::function<void()> combined = bus->GetEvent("Tick");
    // Stops the test here if the function is empty, since calling an empty std::function throws.
    ASSERT_TRUE(combined);
    // Subscribed after the function was built, so "a.other" must not appear when it is called.
    bus->AddEvent("Tick", &a, &Listener::Other);
    combined();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
}

TEST_F(QEventSingletonTest, InitAndEndDropEverySubscription) {
    Listener a = Make("a");
    bus->AddEvent("Tick", &a, &Listener::Hear);
    bus->AddEvent("Tick", &a, &Listener::HearFloat);
    bus->Init();
    // Added after Init, so End has a subscription of its own to drop.
    bus->AddEvent("Tock", &a, &Listener::Hear);
    bus->End();
    LogCapture log;
    bus->RunEvent("Tick");
    bus->RunEvent("Tick", 1.0f);
    bus->RunEvent("Tock");
    EXPECT_TRUE(journal.empty());
    // One error from the plain raise and one from the float raise. A dropped name counts as never
    // subscribed, unlike a list emptied by removals, which stays silent.
    EXPECT_EQ(log.Count(LogLevel::Error, NotRunnable("Tick")), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, NotRunnable("Tock")), 1);
}

TEST_F(QEventSingletonTest, DestroyedComponentIsSkipped) {
    Runtime rt;
    auto* gone = rt.scene().CreateObject("gone")->AddComponent<ListeningCtr>();
    auto* kept = rt.scene().CreateObject("kept")->AddComponent<ListeningCtr>();
    bus->AddEvent("Tick", gone, &ListeningCtr::Hear);
    bus->AddEvent("Tick", kept, &ListeningCtr::Hear);
    // The subscription is left in place on purpose, so the raise meets a destroyed receiver. It
    // was subscribed before kept, so kept being heard shows that the walk goes on past it.
    rt.scene().DestroyImmediate(gone->gameObject());
    bus->RunEvent("Tick");
    EXPECT_EQ(kept->heard, 1);
}
