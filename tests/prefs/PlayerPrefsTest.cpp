// PlayerPrefs: the static face forwards to the store the app set, and without one it logs
// and answers with defaults.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using namespace engine;

// The static calls are checked first without a store and then over an in-memory one. The current
// store is shared static state, so each test sets it before its first call, and the second clears
// it before its local store is destroyed.
TEST(PlayerPrefsTest, WithoutAStoreEveryCallLogsOneErrorAndGivesTheDefault) {
    PlayerPrefs::SetStore(nullptr);
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("playerStar", 4), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("f", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("s", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
    PlayerPrefs::SetInt("playerStar", 1);
    PlayerPrefs::Save();
    bool ran = false;
    EXPECT_FALSE(PlayerPrefs::Transaction([&] { ran = true; }));
    EXPECT_FALSE(ran);
    // Three typed reads, HasKey, SetInt, Save and Transaction make seven calls, with one record
    // each.
    EXPECT_EQ(log.records().size(), 7u);
    for (const LogRecord& r : log.records()) EXPECT_EQ(r.level, LogLevel::Error) << r.message;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs.SetInt"));
}

TEST(PlayerPrefsTest, ForwardsToTheCurrentStore) {
    PrefStore store;
    PlayerPrefs::SetStore(&store);
    PlayerPrefs::SetInt("playerStar", 10);
    PlayerPrefs::SetFloat("f", 0.25f);
    PlayerPrefs::SetString("DoubleCoin", "true");
    EXPECT_TRUE(PlayerPrefs::Transaction([] {
        PlayerPrefs::SetInt("playerStar", 5);
        PlayerPrefs::SetInt("ball1", 1);
    }));
    // Read from the store itself, which shows that the write inside the transaction replaced 10
    // there.
    EXPECT_EQ(store.GetInt("playerStar"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("ball1"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("DoubleCoin"), "true");
    PlayerPrefs::Save();
    // Only the explicit Save counts as a flush; the earlier writes and the transaction add none.
    EXPECT_EQ(store.flushCount(), 1);
    PlayerPrefs::DeleteKey("ball1");
    EXPECT_FALSE(PlayerPrefs::HasKey("ball1"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("playerStar"));
    PlayerPrefs::SetStore(nullptr);
}
