// The SQLite preference store on real files: typed values, transactions, durability
// across a process kill, and what happens to damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;
using prefs_test::ExecSql;
using prefs_test::TempDir;
namespace fs = std::filesystem;

namespace {

/// Every file in `dir` whose name starts with "prefs.sqlite.damaged-".
std::vector<std::string> DamagedFiles(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite.damaged-", 0) == 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PrefStoreTest, TypedValuesRoundTripAndSurviveReopening) {
    TempDir dir;
    {
        PrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        EXPECT_TRUE(store.SetInt("playerStar", 2147483647));
        EXPECT_TRUE(store.SetInt("neg", -2147483647 - 1));
        EXPECT_TRUE(store.SetFloat("volume", 0.1f));
        EXPECT_TRUE(store.SetString("上次登陆时间", "2026|12|23|7|15|0"));
        EXPECT_TRUE(store.SetString("empty", ""));
    }
    PrefStore store(dir.path());
    EXPECT_EQ(store.GetInt("playerStar"), 2147483647);
    EXPECT_EQ(store.GetInt("neg"), -2147483647 - 1);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);  // exact: a float survives the double column
    EXPECT_EQ(store.GetString("上次登陆时间"), "2026|12|23|7|15|0");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "x"), "");
}

TEST(PrefStoreTest, ReadsGiveTheDefaultForAbsentKeysAndUnreadableValues) {
    PrefStore store;  // in memory: the same rules
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "7");
    store.SetString("word", "now text");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing", 1), 1);
    // A key of another kind reads as its nearest sound value; one that holds no number
    // reads as the default.
    EXPECT_EQ(store.GetInt("s", -1), 7);
    EXPECT_EQ(store.GetInt("f", -1), 2);  // 2.5 to the even neighbour
    EXPECT_EQ(store.GetFloat("i", -1.0f), 5.0f);
    EXPECT_EQ(store.GetString("i", "d"), "5");
    EXPECT_EQ(store.GetInt("word", -1), -1);
    EXPECT_EQ(store.GetFloat("word", -1.0f), -1.0f);
    // A write of another kind replaces the value and its kind.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");
    EXPECT_FALSE(store.HasKey("missing"));  // reading never creates a key
}

TEST(PrefStoreTest, HasKeyDeleteKeyAndDeleteAll) {
    PrefStore store;
    store.SetInt("a", 1);
    store.SetString("b", "x");
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.DeleteKey("never there"));
    EXPECT_TRUE(store.HasKey("b"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.AllValues().empty());
}

TEST(PrefStoreTest, ValuesOfTheWrongTypeReadAsTheirNearestSoundValueWithOneWarning) {
    TempDir dir;
    { PrefStore create(dir.path()); }
    // Rows a tool or an older game wrote: the kind column says one thing, the value is of
    // another type, or out of the game's range.
    ASSERT_EQ(ExecSql(dir.storeFile(),
                      "INSERT INTO prefs VALUES('playerStar','int',300),"
                      "('speed','float',3),"  // an integer in a float row is still a number
                      "('ReviveCredit','int',1.0),"
                      "('half','int',2.5),"
                      "('textInt','int','1500'),"
                      "('textReal','int',' 12.7 '),"
                      "('big','int',9223372036854775807),"
                      "('low','int',-4294967296),"
                      "('hugeReal','int',1e300),"
                      "('textFloat','float','0.25'),"
                      "('bigFloat','float',1e300),"
                      "('intString','string',42),"
                      "('word','int','many'),"
                      "('blobStr','string',x'00ff')"),
              SQLITE_OK);
    PrefStore store(dir.path());
    LogCapture log;
    const struct {
        const char* key;
        std::int32_t asInt;
    } ints[] = {
        {"playerStar", 300},      {"ReviveCredit", 1},      {"half", 2},
        {"textInt", 1500},        {"textReal", 13},         {"big", 2147483647},
        {"low", -2147483647 - 1}, {"hugeReal", 2147483647}, {"word", -9},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -9), c.asInt);
        EXPECT_EQ(store.GetInt(c.key, -9), c.asInt);  // the same on every read
    }
    EXPECT_EQ(store.GetFloat("speed"), 3.0f);
    EXPECT_EQ(store.GetFloat("textFloat"), 0.25f);
    EXPECT_EQ(store.GetFloat("bigFloat"), std::numeric_limits<float>::max());
    EXPECT_EQ(store.GetString("intString"), "42");
    EXPECT_EQ(store.GetString("blobStr", "d"), "d");
    // One warning for each key whose value was not what its kind says, however often read;
    // none for the sound ones.
    for (const char* key : {"ReviveCredit", "half", "textInt", "big", "word", "blobStr"}) {
        int lines = 0;
        for (const LogRecord& r : log.records())
            lines += r.level == LogLevel::Warning &&
                     r.message.find(std::string("prefs: ") + key + " ") != std::string::npos;
        EXPECT_EQ(lines, 1) << key;
    }
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "playerStar"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "speed"));
    // The dump shows every row as its kind reads it, and leaves out what holds no value.
    nlohmann::json dump = store.AllValuesJson();
    EXPECT_EQ(dump["textInt"], 1500);
    EXPECT_EQ(dump["big"], 2147483647);
    EXPECT_EQ(dump["intString"], "42");
    EXPECT_FALSE(dump.contains("word"));
    EXPECT_FALSE(dump.contains("blobStr"));
}

TEST(PrefStoreTest, AllValuesListsKindsAndValuesSortedByKey) {
    PrefStore store;
    store.SetString("b", "x");
    store.SetInt("a", 3);
    store.SetFloat("c", 0.5f);
    auto all = store.AllValues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].kind, PrefKind::Int);
    EXPECT_EQ(std::get<std::int32_t>(all[0].value), 3);
    EXPECT_EQ(all[1].kind, PrefKind::String);
    EXPECT_EQ(std::get<std::string>(all[1].value), "x");
    EXPECT_EQ(all[2].kind, PrefKind::Float);
    EXPECT_EQ(store.AllValuesJson().dump(), R"({"a":3,"b":"x","c":0.5})");
}

TEST(PrefStoreTest, TransactionStoresBothWritesOrNeither) {
    TempDir dir;
    PrefStore store(dir.path());
    store.SetInt("playerStar", 500);

    // A purchase that completes: both writes are kept.
    EXPECT_TRUE(store.Transaction([&] {
        store.SetInt("playerStar", 200);
        store.SetInt("skin3", 1);
    }));
    EXPECT_EQ(store.GetInt("playerStar"), 200);
    EXPECT_EQ(store.GetInt("skin3"), 1);

    // Thrown after the first write: neither is kept and the exception reaches the caller.
    EXPECT_THROW(store.Transaction([&] {
        store.SetInt("playerStar", 0);
        throw std::runtime_error("purchase interrupted");
    }),
                 std::runtime_error);
    EXPECT_EQ(store.GetInt("playerStar"), 200);

    // Refused by returning false.
    EXPECT_FALSE(store.Transaction([&] {
        store.SetInt("playerStar", 0);
        store.SetInt("skin4", 1);
        return false;
    }));
    EXPECT_EQ(store.GetInt("playerStar"), 200);
    EXPECT_FALSE(store.HasKey("skin4"));
    EXPECT_EQ(store.transactionDepth(), 0);
}

TEST(PrefStoreTest, TransactionRollsBackWhenASecondWriteFails) {
    TempDir dir;
    { PrefStore create(dir.path()); }
    // The file refuses one key: the second write of the group fails for real, in SQLite.
    ASSERT_EQ(ExecSql(dir.storeFile(),
                      "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'ball2' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    {
        PrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        store.SetInt("playerStar", 500);
        LogCapture log;
        bool secondWrite = true;
        EXPECT_FALSE(store.Transaction([&] {
            store.SetInt("playerStar", 100);
            secondWrite = store.SetInt("ball2", 1);
        }));
        EXPECT_FALSE(secondWrite);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "ball2"));
        EXPECT_EQ(store.GetInt("playerStar"), 500);
    }
    PrefStore reopened(dir.path());
    EXPECT_EQ(reopened.GetInt("playerStar"), 500);
}

TEST(PrefStoreTest, NestedTransactionsRollBackOnlyTheFailedLevel) {
    PrefStore store;
    bool inner = true;
    EXPECT_TRUE(store.Transaction([&] {
        store.SetInt("outer", 1);
        EXPECT_EQ(store.transactionDepth(), 1);
        EXPECT_TRUE(store.Transaction([&] { store.SetInt("kept", 1); }));
        inner = store.Transaction([&] {
            EXPECT_EQ(store.transactionDepth(), 2);
            store.SetInt("dropped", 1);
            return false;
        });
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(store.GetInt("outer"), 1);
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("dropped"));

    // An outer rollback takes the committed inner level with it.
    EXPECT_FALSE(store.Transaction([&] {
        EXPECT_TRUE(store.Transaction([&] { store.SetInt("innerOfFailed", 1); }));
        return false;
    }));
    EXPECT_FALSE(store.HasKey("innerOfFailed"));
}

TEST(PrefStoreTest, FlushInsideATransactionWaitsForTheCommit) {
    TempDir dir;
    PrefStore store(dir.path());
    EXPECT_TRUE(store.Transaction([&] {
        store.SetInt("a", 1);
        EXPECT_TRUE(store.Flush());
    }));
    EXPECT_EQ(store.flushCount(), 1);
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST(PrefStoreTest, WritesSurviveAKillOfTheProcess) {
    TempDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        PrefStore store(dir.path());
        bool ok = store.persistent() && store.SetInt("playerStar", 1234) &&
                  store.SetString("上次签到时间", "2026|1|2|3|4|5") && store.Transaction([&] {
                      store.SetInt("playerStar", 1000);
                      store.SetInt("skin5", 1);
                  });
        if (!ok) _exit(3);
        // Killed in the middle of a purchase: no destructor, no close, no commit.
        store.Transaction([&] {
            store.SetInt("playerStar", 0);
            store.SetInt("skin6", 1);
            raise(SIGKILL);
        });
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The writes were still only in the write-ahead log when the process died.
    EXPECT_TRUE(fs::exists(dir.storeFile() + "-wal"));

    PrefStore store(dir.path());
    ASSERT_TRUE(store.persistent());
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_EQ(store.GetInt("playerStar"), 1000);
    EXPECT_EQ(store.GetInt("skin5"), 1);
    EXPECT_FALSE(store.HasKey("skin6"));  // the group cut short left nothing behind
    EXPECT_EQ(store.GetString("上次签到时间"), "2026|1|2|3|4|5");
}

namespace {

struct DamageCase {
    const char* name;
    void (*damage)(const TempDir& dir);
    const char* reason;  ///< a fragment of the logged reason
};

void WriteGarbage(const TempDir& dir) {
    std::ofstream(dir.storeFile(), std::ios::binary) << "this is not a database, just text\n"
                                                     << std::string(5000, '\x7f');
}

void Truncate(const TempDir& dir) {
    {
        PrefStore store(dir.path());
        store.Transaction([&] {
            for (int i = 0; i < 2000; ++i)
                store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        });
    }  // closing checkpoints the log into the main file
    fs::resize_file(dir.storeFile(), fs::file_size(dir.storeFile()) / 2);
}

void WrongShape(const TempDir& dir) {
    ExecSql(dir.storeFile(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)");
}

void ViewNamedPrefs(const TempDir& dir) {
    ExecSql(dir.storeFile(), "CREATE TABLE t(x); CREATE VIEW prefs AS SELECT x FROM t");
}

}  // namespace

TEST(PrefStoreTest, DamagedFilesAreMovedAsideAndTheStoreStartsFromDefaults) {
    const DamageCase cases[] = {
        {"garbage bytes", WriteGarbage, "not a database"},
        {"truncated database", Truncate, "quick check"},
        {"table of the wrong shape", WrongShape, "wrong table shape"},
        {"a view named prefs", ViewNamedPrefs, "wrong table shape"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.damage(dir);
        const std::string before = ReadAll(dir.storeFile());
        std::ofstream(dir.storeFile() + "-wal") << "log bytes";  // a companion that goes along

        LogCapture log;
        auto opened = std::make_unique<PrefStore>(dir.path());
        PrefStore& store = *opened;
        ASSERT_TRUE(store.persistent());
        const auto damaged = DamagedFiles(dir);  // the file, its -wal and perhaps its -shm
        ASSERT_GE(damaged.size(), 2u);
        const std::string moved = dir.file(damaged[0]);
        for (const std::string& name : damaged) EXPECT_EQ(dir.file(name).rfind(moved, 0), 0u);
        EXPECT_EQ(store.movedAsidePath(), moved);
        EXPECT_EQ(ReadAll(moved), before);  // kept byte for byte, never overwritten
        EXPECT_EQ(ReadAll(moved + "-wal"), "log bytes");
        ASSERT_GE(log.records().size(), 1u);
        const LogRecord& line = log.records()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.message.find(dir.storeFile()), std::string::npos) << line.message;
        EXPECT_NE(line.message.find(moved), std::string::npos) << line.message;
        EXPECT_NE(line.message.find(c.reason), std::string::npos) << line.message;

        // Only the cut file still has readable rows of its table; they come along.
        if (c.damage == Truncate) {
            EXPECT_GT(store.salvagedRows(), 0);
            EXPECT_LT(store.salvagedRows(), 2000);
            EXPECT_EQ(store.GetString("key1"), std::string(100, 'v'));
        } else {
            EXPECT_EQ(store.salvagedRows(), 0);
            EXPECT_EQ(store.GetInt("key1", 7), 7);
        }
        EXPECT_TRUE(store.SetInt("playerStar", 5));
        opened.reset();
        PrefStore reopened(dir.path());
        EXPECT_EQ(reopened.GetInt("playerStar"), 5);
        EXPECT_EQ(DamagedFiles(dir), damaged);  // the fresh file is accepted as it is
    }
}

TEST(PrefStoreTest, ADamagedFileGivesEveryRowThatCanStillBeReadToTheFreshStore) {
    struct Case {
        const char* name;
        const char* brokenPageHolds;  ///< bytes found on the page that is broken
        bool valuesLost;
    } cases[] = {
        {"a page of another table", "note-0123", false},
        {"a page of the values themselves", "value-0300-", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        constexpr int kRows = 600;
        {
            PrefStore store(dir.path());
            store.Transaction([&] {
                for (int i = 0; i < kRows; ++i) {
                    char key[16];
                    std::snprintf(key, sizeof key, "key%04d", i);
                    char value[24];
                    std::snprintf(value, sizeof value, "value-%04d-", i);
                    store.SetString(key, std::string(value) + std::string(40, 'v'));
                }
                store.SetInt("playerStar", 25300);
            });
        }
        // A table of another tool's in the same file, spread over pages of its own.
        ASSERT_EQ(ExecSql(dir.storeFile(),
                          "CREATE TABLE notes(n TEXT);"
                          "WITH RECURSIVE i(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM i "
                          "WHERE x < 199) INSERT INTO notes SELECT printf('note-%04d', x) || "
                          "'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn' FROM i"),
                  SQLITE_OK);
        ASSERT_TRUE(prefs_test::BreakPageHolding(dir.storeFile(), c.brokenPageHolds));

        LogCapture log;
        auto opened = std::make_unique<PrefStore>(dir.path());
        PrefStore& store = *opened;
        EXPECT_EQ(store.trouble(), StorageTrouble::Damaged);
        ASSERT_FALSE(store.movedAsidePath().empty());
        EXPECT_EQ(store.GetInt("playerStar"), 25300);
        EXPECT_EQ(store.salvagedRows() + store.lostRows(), kRows + 1);
        if (c.valuesLost) {
            EXPECT_GT(store.lostRows(), 0);
            EXPECT_LT(store.lostRows(), 100);
            EXPECT_FALSE(store.HasKey("key0300"));
        } else {
            EXPECT_EQ(store.lostRows(), 0);
        }
        EXPECT_EQ(store.GetString("key0000"), "value-0000-" + std::string(40, 'v'));
        EXPECT_EQ(store.GetString("key0599"), "value-0599-" + std::string(40, 'v'));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "rows could still be read"));
        // What was carried over is in the fresh file, which opens cleanly.
        const int salvaged = store.salvagedRows();
        opened.reset();
        PrefStore reopened(dir.path());
        EXPECT_EQ(reopened.trouble(), StorageTrouble::None);
        EXPECT_EQ(static_cast<int>(reopened.AllValues().size()), salvaged);
        EXPECT_EQ(reopened.GetInt("playerStar"), 25300);
    }
}

TEST(PrefStoreTest, ASecondStoreOnAFolderInUseLeavesTheFileAlone) {
    TempDir dir;
    auto first = std::make_unique<PrefStore>(dir.path());
    ASSERT_TRUE(first->persistent());
    ASSERT_TRUE(first->SetInt("playerStar", 1800));  // a purchase of the first copy
    {
        // The second copy still holds the balance it read before: its writes must not land.
        LogCapture log;
        PrefStore second(dir.path());
        EXPECT_EQ(second.trouble(), StorageTrouble::InUse);
        EXPECT_FALSE(second.persistent());
        EXPECT_FALSE(second.HasKey("playerStar"));  // nothing read from a file being changed
        EXPECT_TRUE(log.Contains(LogLevel::Error, "in use by another copy of Ballstream (process " +
                                                      std::to_string(::getpid()) + ")"));
        second.SetInt("playerStar", 990);
        second.Transaction([&] { second.SetInt("ReviveCredit", 0); });
    }
    EXPECT_TRUE(first->SetInt("ReviveCredit", 1));
    first.reset();
    PrefStore after(dir.path());
    EXPECT_EQ(after.trouble(), StorageTrouble::None);  // the folder is free again
    EXPECT_EQ(after.GetInt("playerStar"), 1800);
    EXPECT_EQ(after.GetInt("ReviveCredit"), 1);
}

TEST(PrefStoreTest, AKilledCopyLeavesNoLockBehind) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        PrefStore store(dir.path());
        const bool ok = store.persistent() && store.SetInt("playerStar", 300);
        if (write(ready[1], ok ? "y" : "n", 1) != 1) _exit(3);
        pause();  // held until killed
        _exit(4);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    {
        PrefStore meanwhile(dir.path());
        EXPECT_EQ(meanwhile.trouble(), StorageTrouble::InUse);
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    PrefStore store(dir.path());
    EXPECT_EQ(store.trouble(), StorageTrouble::None);
    EXPECT_EQ(store.GetInt("playerStar"), 300);
}

TEST(PrefStoreTest, DamagedNameCarriesATimestampAndNeverReplacesAnEarlierOne) {
    TempDir dir;
    WriteGarbage(dir);
    { PrefStore first(dir.path()); }
    WriteGarbage(dir);
    { PrefStore second(dir.path()); }
    auto names = DamagedFiles(dir);
    ASSERT_EQ(names.size(), 2u);
    // "prefs.sqlite.damaged-YYYYMMDD-HHMMSS", perhaps with "-2" within the same second.
    const std::string stamp = names[0].substr(std::string("prefs.sqlite.damaged-").size());
    ASSERT_GE(stamp.size(), 15u);
    EXPECT_EQ(stamp[8], '-');
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[static_cast<size_t>(i)])))
            << stamp;
}

TEST(PrefStoreTest, UnusableDirectoryFallsBackToMemory) {
    TempDir dir;
    const std::string notADir = dir.file("plain-file");
    std::ofstream(notADir) << "x";
    LogCapture log;
    PrefStore store(notADir);  // the data directory is a regular file
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "in-memory"));
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(ReadAll(notADir), "x");
}

TEST(PrefStoreTest, DefaultDataDirFollowsXdgDataHome) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const std::string got = DefaultDataDir();
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(got, dir.path() + "/ballstream");
    EXPECT_TRUE(fs::is_directory(got));
}

TEST(PrefStoreTest, CommitListenerHearsEveryDurableChangeOnceAndNoRollback) {
    TempDir dir;
    PrefStore store(dir.path());
    int commits = 0;
    store.SetCommitListener([&] { ++commits; });

    // Plain writes and deletes each commit on their own.
    store.SetInt("playerStar", 5);
    store.SetString("name", "a");
    store.DeleteKey("name");
    EXPECT_EQ(commits, 3);

    // A group is heard once, at its outermost commit, inner levels included.
    EXPECT_TRUE(store.Transaction([&] {
        store.SetInt("playerStar", 1);
        store.Transaction([&] { store.SetInt("skin3", 1); });
        EXPECT_EQ(commits, 3) << "nothing is durable before the outer commit";
    }));
    EXPECT_EQ(commits, 4);

    // Rolled back groups and refused writes change nothing durable.
    EXPECT_FALSE(store.Transaction([&] {
        store.SetInt("playerStar", 0);
        return false;
    }));
    EXPECT_FALSE(store.SetFloat("f", std::nanf("")));
    EXPECT_EQ(commits, 4);
    store.DeleteAll();
    EXPECT_EQ(commits, 5);
}
