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
    // Directory iteration has no fixed order. Sorted, a name stands before any longer name that
    // begins with it, so a moved store comes ahead of its own "-wal" and "-shm" and callers can
    // take element 0 as the main file.
    std::sort(out.begin(), out.end());
    return out;
}

// Opened as binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(PrefStoreTest, TypedValuesRoundTripAndSurviveReopening) {
    TempDir dir;
    {
        // The inner scope closes this store before the next one opens, so the values read below
        // come from the file and not from this object's memory.
        PrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        EXPECT_TRUE(store.SetInt("playerStar", 2147483647));
        // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
        // int, so negating it directly would give a wider type.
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
    // A stored empty string must stay distinct from an absent key: if it counted as missing, this
    // would return "x".
    EXPECT_EQ(store.GetString("empty", "x"), "");
}

TEST(PrefStoreTest, ReadsGiveTheDefaultForAbsentKeysAndOtherKinds) {
    PrefStore store;  // in memory: the same rules
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "7");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing", 1), 1);
    // A key that holds another kind reads as the default, never as a conversion.
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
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
    // Deleting an absent key succeeds: the result does not tell whether the key was there.
    EXPECT_TRUE(store.DeleteKey("never there"));
    EXPECT_TRUE(store.HasKey("b"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.AllValues().empty());
}

TEST(PrefStoreTest, ValuesSeededByAToolAreReadAndBrokenRowsGiveDefaults) {
    TempDir dir;
    { PrefStore create(dir.path()); }
    // The store opened and closed above has already created the prefs table, so these rows go into
    // its real layout while bypassing the typed setters.
    ASSERT_EQ(ExecSql(dir.storeFile(),
                      "INSERT INTO prefs VALUES('playerStar','int',300),"
                      "('speed','float',3),"  // an integer in a float row is still a number
                      "('big','int',4294967296),"
                      "('textInt','int','12'),"
                      "('blobStr','string',x'00ff')"),
              SQLITE_OK);
    PrefStore store(dir.path());
    LogCapture log;
    EXPECT_EQ(store.GetInt("playerStar"), 300);
    EXPECT_EQ(store.GetFloat("speed"), 3.0f);
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold. Plain narrowing would turn it
    // into 0, so getting 9 shows that the range is checked.
    EXPECT_EQ(store.GetInt("big", 9), 9);
    // SQLite's integer accessor would quietly turn the text '12' into 12. The default comes back
    // only if the type of the stored value is checked first.
    EXPECT_EQ(store.GetInt("textInt", 9), 9);
    EXPECT_EQ(store.GetString("blobStr", "d"), "d");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "big"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "textInt"));
    // The dump keeps the readable rows only.
    nlohmann::json dump = store.AllValuesJson();
    EXPECT_EQ(dump, nlohmann::json::parse(R"({"playerStar":300,"speed":3.0})"));
}

TEST(PrefStoreTest, AllValuesListsKindsAndValuesSortedByKey) {
    PrefStore store;
    // The keys go in as b, a, c, so a listing in insertion order would fail the checks below.
    store.SetString("b", "x");
    store.SetInt("a", 3);
    store.SetFloat("c", 0.5f);
    auto all = store.AllValues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].kind, PrefKind::Int);
    // std::get throws when the variant holds another type, so this checks the type of the value as
    // well as the kind reported beside it.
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
        // This body returns nothing, so reaching its end agrees to the commit. The third group
        // below returns false to refuse it.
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
    // The rollback goes back to the 200 committed by the first group, not to the 500 from the
    // start of the test.
    EXPECT_EQ(store.GetInt("playerStar"), 200);

    // Refused by returning false.
    EXPECT_FALSE(store.Transaction([&] {
        store.SetInt("playerStar", 0);
        store.SetInt("skin4", 1);
        return false;
    }));
    EXPECT_EQ(store.GetInt("playerStar"), 200);
    EXPECT_FALSE(store.HasKey("skin4"));
    // Commit, exception and refusal must each unwind the depth. A level left over would make the
    // next group count as nested, with no outer commit to make it durable.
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
    PrefStore store(dir.path());
    // The extra trigger must not make the store reject the file. In a fallback store in memory the
    // trigger would not exist and the second write would succeed.
    ASSERT_TRUE(store.persistent());
    store.SetInt("playerStar", 500);
    LogCapture log;
    bool secondWrite = true;
    EXPECT_FALSE(store.Transaction([&] {
        store.SetInt("playerStar", 100);
        // The body keeps the failure to itself and returns nothing, so the store has to remember
        // the refused write and turn the commit into a rollback.
        secondWrite = store.SetInt("ball2", 1);
    }));
    EXPECT_FALSE(secondWrite);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ball2"));
    EXPECT_EQ(store.GetInt("playerStar"), 500);
    // A second connection, opened while the first is still alive, sees only what was committed to
    // the file.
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
        // The refusal reaches only `inner`. The outer body returns nothing, so an inner level that
        // was rolled back does not stop the outer commit.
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
        // True here means only that the inner level was merged into the outer one; its write still
        // depends on the outer commit.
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
    // No store is open at the fork, because an SQLite connection must not be carried into a child
    // process. The child and the parent each open their own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        PrefStore store(dir.path());
        // The chain stops at the first failure. When it succeeds, the last committed state is 1000
        // stars and skin5, the 1234 having been overwritten by the group.
        bool ok = store.persistent() && store.SetInt("playerStar", 1234) &&
                  store.SetString("上次签到时间", "2026|1|2|3|4|5") && store.Transaction([&] {
                      store.SetInt("playerStar", 1000);
                      store.SetInt("skin5", 1);
                  });
        // Exit code 3 means the setup failed and 4 that the kill did not happen; the parent prints
        // the code. _exit also keeps the child from running the exit handlers copied from the test
        // program.
        if (!ok) _exit(3);
        // Killed in the middle of a purchase: no destructor, no close, no commit.
        store.Transaction([&] {
            store.SetInt("playerStar", 0);
            store.SetInt("skin6", 1);
            // SIGKILL cannot be caught or blocked, so the process dies with the group still open.
            raise(SIGKILL);
        });
        _exit(4);
    }
    int status = 0;
    // Waiting first means the child's file locks are gone and its files final before the parent
    // looks at them.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The writes were still only in the write-ahead log when the process died.
    EXPECT_TRUE(fs::exists(dir.storeFile() + "-wal"));

    // Opening replays the log up to its last commit. That gives 1000 stars: not 1234 from before
    // the completed group, nor 0 from the one left open.
    PrefStore store(dir.path());
    ASSERT_TRUE(store.persistent());
    // A log left behind by a crash is normal and must not be taken for damage.
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_EQ(store.GetInt("playerStar"), 1000);
    EXPECT_EQ(store.GetInt("skin5"), 1);
    EXPECT_FALSE(store.HasKey("skin6"));  // the group cut short left nothing behind
    EXPECT_EQ(store.GetString("上次签到时间"), "2026|1|2|3|4|5");
}

namespace {

// One way to spoil a store file in an empty folder. The function is a plain pointer, so it cannot
// capture anything and gets the folder as its argument.
struct DamageCase {
    const char* name;
    void (*damage)(const TempDir& dir);
    const char* reason;  ///< a fragment of the logged reason
};

// The text lacks the signature every SQLite file starts with, so it is refused as soon as the
// header is read. The stream truncates what was there, so a call on a healthy store replaces it
// whole.
void WriteGarbage(const TempDir& dir) {
    std::ofstream(dir.storeFile(), std::ios::binary) << "this is not a database, just text\n"
                                                     << std::string(5000, '\x7f');
}

void Truncate(const TempDir& dir) {
    {
        PrefStore store(dir.path());
        // One group makes a single commit of the 2000 rows instead of 2000 separate ones.
        store.Transaction([&] {
            for (int i = 0; i < 2000; ++i)
                store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        });
    }  // closing checkpoints the log into the main file
    // The rows hold over 200,000 bytes, so the cut loses many pages but keeps the first, with the
    // header and schema. The file still looks like a database, and it takes a check of its pages
    // to find the loss.
    fs::resize_file(dir.storeFile(), fs::file_size(dir.storeFile()) / 2);
}

// A sound database whose table has the right name but no kind column, so only a look at the
// columns can tell.
void WrongShape(const TempDir& dir) {
    ExecSql(dir.storeFile(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT)");
}

// A view can be read like a table but takes no inserts, so it has to be refused at opening rather
// than at the first write.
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
        // Written after the damage is done, since the SQLite connections used there could have
        // consumed or removed a log lying beside the file.
        std::ofstream(dir.storeFile() + "-wal") << "log bytes";  // a companion that goes along

        LogCapture log;
        PrefStore store(dir.path());
        ASSERT_TRUE(store.persistent());
        const auto damaged = DamagedFiles(dir);  // the file, its -wal and perhaps its -shm
        ASSERT_GE(damaged.size(), 2u);
        const std::string moved = dir.file(damaged[0]);
        // Companions keep the moved file's full new name plus their suffix. SQLite finds a log by
        // that naming, so the set still belongs together.
        for (const std::string& name : damaged) EXPECT_EQ(dir.file(name).rfind(moved, 0), 0u);
        EXPECT_EQ(store.movedAsidePath(), moved);
        EXPECT_EQ(ReadAll(moved), before);  // kept byte for byte, never overwritten
        EXPECT_EQ(ReadAll(moved + "-wal"), "log bytes");
        // Exactly one record: the old path, the new path and the reason must all stand in the same
        // line.
        ASSERT_EQ(log.records().size(), 1u);
        const LogRecord& line = log.records()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.message.find(dir.storeFile()), std::string::npos) << line.message;
        EXPECT_NE(line.message.find(moved), std::string::npos) << line.message;
        EXPECT_NE(line.message.find(c.reason), std::string::npos) << line.message;

        EXPECT_EQ(store.GetInt("key1", 7), 7);
        EXPECT_TRUE(store.SetInt("playerStar", 5));
        PrefStore reopened(dir.path());
        EXPECT_EQ(reopened.GetInt("playerStar"), 5);
        EXPECT_EQ(DamagedFiles(dir), damaged);  // the fresh file is accepted as it is
    }
}

TEST(PrefStoreTest, DamagedNameCarriesATimestampAndNeverReplacesAnEarlierOne) {
    TempDir dir;
    WriteGarbage(dir);
    { PrefStore first(dir.path()); }
    // This replaces the healthy store that the first opening left. Both openings usually fall
    // within one second, which puts the two names in conflict.
    WriteGarbage(dir);
    { PrefStore second(dir.path()); }
    auto names = DamagedFiles(dir);
    ASSERT_EQ(names.size(), 2u);
    // "prefs.sqlite.damaged-YYYYMMDD-HHMMSS", perhaps with "-2" within the same second.
    const std::string stamp = names[0].substr(std::string("prefs.sqlite.damaged-").size());
    // Eight digits, a hyphen and six digits make 15 characters, which also keeps the indexes up to
    // 14 below in range.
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
    // Nothing can be created beneath a regular file, even by root, so this fails whatever rights
    // the tests run with.
    PrefStore store(notADir);  // the data directory is a regular file
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "in-memory"));
    // Writes report success in memory too, so a caller learns that nothing is being saved from
    // persistent(), not from this result.
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(ReadAll(notADir), "x");
}

TEST(PrefStoreTest, DefaultDataDirFollowsXdgDataHome) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Later `old` is only
    // tested for null, to tell an unset variable from an empty one. The variable belongs to the
    // whole process, so leaving it changed would point later tests at a deleted folder.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const std::string got = DefaultDataDir();
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(got, dir.path() + "/ballstream");
    // The call creates the folder as well as naming it.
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
        // Committing this inner level is not heard on its own, because the outer group could still
        // roll it back.
        store.Transaction([&] { store.SetInt("skin3", 1); });
        EXPECT_EQ(commits, 3) << "nothing is durable before the outer commit";
    }));
    EXPECT_EQ(commits, 4);

    // Rolled back groups and refused writes change nothing durable.
    EXPECT_FALSE(store.Transaction([&] {
        store.SetInt("playerStar", 0);
        return false;
    }));
    // SQLite stores NaN as NULL, which could not be read back as a number, so the write is refused
    // and no commit follows.
    EXPECT_FALSE(store.SetFloat("f", std::nanf("")));
    EXPECT_EQ(commits, 4);
    store.DeleteAll();
    // Two keys are left at this point, playerStar and skin3, yet clearing them is one commit and
    // is heard once.
    EXPECT_EQ(commits, 5);
}
