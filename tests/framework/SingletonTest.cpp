// The two singleton bases: scene-object singletons found, attached or created, and plain
// singletons made once through their private constructor.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/MonoSingleton.h"
#include "framework/Singleton.h"

using namespace engine;

namespace {

// Checks how the two singleton bases make, find and replace their instance. Each scene-object test
// builds its own Runtime, then lets Instance() search that scene, attach to an object of the
// class's name, or create one. Plain singletons live outside any scene, so their state lasts until
// ResetSingletonsForTests() clears it.
class TestMonoCtr : public MonoSingleton<TestMonoCtr> {
    BS_COMPONENT(TestMonoCtr)
};

class CountedService : public Singleton<CountedService> {
public:
    // Static, so clearing the singletons does not zero it; the test sets it to 0 itself.
    static inline int constructed = 0;

private:
    // The base makes the object, and only friendship lets it reach the private constructor.
    friend class Singleton<CountedService>;
    CountedService() { ++constructed; }
};

// The public constructor is the case under test: Instance() must throw SingletonError for it.
class PublicService : public Singleton<PublicService> {
public:
    PublicService() = default;
};

constexpr const char* kDuplicate = "该类型存在不止一个";

}  // namespace

TEST(MonoSingletonTest, CreatesAnObjectNamedAfterTheClassThatSurvivesSceneChanges) {
    Runtime rt;
    TestMonoCtr* first = TestMonoCtr::Instance();
    ASSERT_NE(first, nullptr);
    GameObject* go = first->gameObject();
    EXPECT_EQ(go->name, "TestMonoCtr");
    EXPECT_EQ(go->parentObject(), nullptr);
    EXPECT_TRUE(rt.scene().IsPersistent(go));
    EXPECT_EQ(TestMonoCtr::Instance(), first);

    // The object was marked persistent when Instance() created it, so the same pointer must come
    // back after the unload.
    rt.scene().UnloadNonPersistent();
    EXPECT_EQ(TestMonoCtr::Instance(), first);
    EXPECT_EQ(rt.scene().FindObjectsOfType<TestMonoCtr>().size(), 1u);
}

TEST(MonoSingletonTest, AttachesToAnExistingObjectOfThatName) {
    Runtime rt;
    GameObject* existing = rt.scene().CreateObject("TestMonoCtr");
    // Counted before the first access: an unchanged count shows that the component joined this
    // object and no second one was made.
    const size_t objects = rt.scene().objectCount();
    TestMonoCtr* inst = TestMonoCtr::Instance();
    EXPECT_EQ(inst->gameObject(), existing);
    EXPECT_EQ(rt.scene().objectCount(), objects);
    EXPECT_TRUE(rt.scene().IsPersistent(existing));
}

TEST(MonoSingletonTest, FindsAPlacedComponentWithoutMarkingItPersistent) {
    Runtime rt;
    // The name differs from the class name, so only a search by component type can find this one.
    GameObject* placed = rt.scene().CreateObject("Controller");
    auto* comp = placed->AddComponent<TestMonoCtr>();
    EXPECT_EQ(TestMonoCtr::Instance(), comp);
    EXPECT_FALSE(rt.scene().IsPersistent(placed));

    // It lives with its scene; the next access after it is gone builds a fresh one.
    rt.scene().UnloadNonPersistent();
    TestMonoCtr* fresh = TestMonoCtr::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->gameObject()->name, "TestMonoCtr");
}

TEST(MonoSingletonTest, TwoInstancesLogOnceAndKeepTheFirst) {
    Runtime rt;
    auto* a = rt.scene().CreateObject("A")->AddComponent<TestMonoCtr>();
    rt.scene().CreateObject("B")->AddComponent<TestMonoCtr>();
    const size_t objects = rt.scene().objectCount();
    // Capturing starts after both components exist, so only messages from the two accesses below
    // are counted.
    LogCapture log;
    EXPECT_EQ(TestMonoCtr::Instance(), a);
    EXPECT_EQ(TestMonoCtr::Instance(), a);
    EXPECT_EQ(log.Count(LogLevel::Info, kDuplicate), 1);
    EXPECT_EQ(rt.scene().objectCount(), objects);
}

TEST(MonoSingletonTest, RecreatedAfterItsObjectIsDestroyed) {
    Runtime rt;
    TestMonoCtr* first = TestMonoCtr::Instance();
    rt.scene().Destroy(first->gameObject());
    rt.Advance(1);  // destruction happens at the end of the frame
    TestMonoCtr* second = TestMonoCtr::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsAlive());
    EXPECT_EQ(second->gameObject()->name, "TestMonoCtr");
    EXPECT_EQ(rt.scene().FindObjectsOfType<TestMonoCtr>().size(), 1u);
}

TEST(SingletonTest, MadeOnceOnFirstAccess) {
    ResetSingletonsForTests();
    CountedService::constructed = 0;
    EXPECT_FALSE(CountedService::HasInstance());
    CountedService* a = CountedService::Instance();
    CountedService* b = CountedService::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(CountedService::constructed, 1);
    ResetSingletonsForTests();
}

TEST(SingletonTest, PublicConstructorRaisesOnEveryAccess) {
    // The second pass shows that a failed access leaves nothing behind that would let a later one
    // succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            PublicService::Instance();
            // FAIL() returns from the test at once, so an access that does not throw is not tried
            // again.
            FAIL() << "no error on access " << attempt;
        } catch (const SingletonError& e) {
            EXPECT_STREQ(e.what(), "没有私有的构造方法");
        }
        EXPECT_FALSE(PublicService::HasInstance());
    }
}
