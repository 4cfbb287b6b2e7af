// QSaveSingleton: the registry of data caches is built from the registration table, walked
// in that order, and reports a type it does not hold.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/storage/QSaveSingleton.h"

using namespace engine;

namespace {

// Checks the registry by what it makes its caches do: each recording cache appends a line to one
// shared list, and the tests compare that list with the expected sequence. The caches are
// registered once for the whole program, while the singletons are reset around each test. The list
// and the failure switch are static and outlive a test, so the fixture clears them before the next
// one starts.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
// Makes FirstTestCache throw from Loading. It sits outside the caches because the registry creates
// them.
bool g_failLoading = false;

// Two caches that only record what the registry asks of them.
struct FirstTestCache : IQDataCache {
    void Save() override { Calls().push_back("first.Save"); }
    void Loading() override {
        // Recorded before the throw, so a failed load still shows in the list.
        Calls().push_back("first.Loading");
        if (g_failLoading) throw std::runtime_error("cannot load");
    }
};
struct SecondTestCache : IQDataCache {
    void Save() override { Calls().push_back("second.Save"); }
    void Loading() override { Calls().push_back("second.Loading"); }
};
// Deliberately left out of the registrations below, to give lookups a type the registry does not
// hold.
struct UnregisteredCache : IQDataCache {
    void Save() override {}
    void Loading() override {}
};

// The order of these two lines matters: the expected sequences have "first" before "second".
BS_REGISTER_DATA_CACHE(FirstTestCache);
BS_REGISTER_DATA_CACHE(SecondTestCache);

/// The calls made to this file's caches (other test files may register their own).
std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    // Swapping with an empty vector hands over the calls and clears the list in one step, so every
    // check starts from nothing.
    out.swap(Calls());
    return out;
}

class QSaveSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        // Comes after the reset, so that anything recorded up to then is dropped as well.
        TakeCalls();
        g_failLoading = false;
    }
    void TearDown() override { ResetSingletonsForTests(); }
};

}  // namespace

TEST_F(QSaveSingletonTest, BuildsOneInstancePerRegisteredCacheAndWalksInOrder) {
    QSaveSingleton* save = QSaveSingleton::Instance();
    // Compared with the table's size and not with 2, as other test files may add caches to the
    // same program.
    EXPECT_EQ(save->lenth(), static_cast<int>(QSaveSingleton::Registrations().size()));
    ASSERT_NE(save->GetCache<FirstTestCache>(), nullptr);
    ASSERT_NE(save->GetCache<SecondTestCache>(), nullptr);
    EXPECT_EQ(save->GetCache<UnregisteredCache>(), nullptr);

    save->LoadLocalData();
    save->LoadingData();
    save->SaveData();
    // Two loading walks and one saving walk over two caches give six entries. LoadLocalData and
    // LoadingData both end in Loading.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"first.Loading", "second.Loading", "first.Loading",
                                        "second.Loading", "first.Save", "second.Save"}));
    save->SaveData<SecondTestCache>();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"second.Save"}));
}

TEST_F(QSaveSingletonTest, RegisteringAClassTwiceKeepsOneEntry) {
    // Measured first, because the table already holds this type through the macro above.
    const size_t before = QSaveSingleton::Registrations().size();
    QSaveSingleton::Register(std::type_index(typeid(FirstTestCache)), "FirstTestCache",
                             [] { return std::unique_ptr<IQDataCache>(new FirstTestCache()); });
    EXPECT_EQ(QSaveSingleton::Registrations().size(), before);
}

TEST_F(QSaveSingletonTest, SavingAnUnknownTypeLogsAndDoesNothing) {
    LogCapture log;
    QSaveSingleton::Instance()->SaveData<UnregisteredCache>();
    EXPECT_EQ(log.Count(LogLevel::Error, "没有该类型"), 1);
    // An unknown type must not fall back to saving the caches that are registered.
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(QSaveSingletonTest, AnErrorInLoadingStopsTheWalkAndReachesTheCaller) {
    QSaveSingleton* save = QSaveSingleton::Instance();
    g_failLoading = true;
    EXPECT_THROW(save->LoadLocalData(), std::runtime_error);
    // "second.Loading" is missing because the exception ended the walk at the first cache. Taking
    // the calls here also empties the list for the retry below.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"first.Loading"}));
    g_failLoading = false;
    save->LoadLocalData();  // the registry is unchanged
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"first.Loading", "second.Loading"}));
}
