// Storage trouble that is not damage, on real files: a store that cannot be read or written
// (file and folder permissions, a read-only mount), rows that break the table's rules, links
// planted under the store's names, and a disk that fills during play (a small file system
// filled for real where one can be mounted, and a fault-injecting VFS everywhere). None of
// them may move the file aside, change it behind the player's back or lose saved progress.
//
// The tests run as root here and in CI, and root reads and writes whatever the permission
// bits say: the permission cases run in a child process that has given up root for
// "nobody". The read-only mount and the small file system are made in a mount namespace of
// a child; where the machine allows no mounts those cases are skipped (and say so).
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/prefs/FullDiskVfs.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;
using prefs_test::ExecSql;
using prefs_test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77;  ///< a child's exit code: what it needs is not available here

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// True when a name in `dir` says a file was moved aside as damaged.
bool AnyMovedAside(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

/// A store file holding a player's progress, closed (its log checkpointed into it).
void SeedProgress(const std::string& dir) {
    PrefStore store(dir);
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(store.SetInt("playerStar", 500));
    ASSERT_TRUE(store.SetInt("skin3", 1));
    ASSERT_TRUE(store.SetString("上次签到时间", "2026|12|23|7|15|0"));
}

/// Runs `fn` in a child process after `prepare` (false there: skipped) and returns the
/// child's exit code: 0 when every expectation in it held, kSkipped, or another code.
int InChild(const std::function<bool()>& prepare, const std::function<void()>& fn) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        Log::SetConsoleEnabled(false);
        if (!prepare()) _exit(kSkipped);
        fn();
        fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Gives up root for "nobody", whom the permission bits bind (a user who is not root is
/// bound by them already).
bool DropRoot() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

/// A mount namespace of this process's own, where mounts stay.
bool OwnMounts() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/// The store as the game uses it on a store it cannot write: the values that could be read,
/// and changes that work in memory without touching the file.
void PlayWithoutSaving(const std::string& dir, int starsRead) {
    PrefStore store(dir);
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.saved());
    EXPECT_EQ(store.GetInt("playerStar"), starsRead);
    EXPECT_TRUE(store.SetInt("playerStar", 600));
    EXPECT_TRUE(store.Transaction([&] {
        store.SetInt("playerStar", 100);
        store.SetInt("skin5", 1);
    }));
    EXPECT_EQ(store.GetInt("playerStar"), 100);
    EXPECT_EQ(store.GetInt("skin5"), 1);
    EXPECT_TRUE(store.movedAsidePath().empty());
}

}  // namespace

TEST(PrefStoreTroubleTest, StoresThatCannotBeReadOrWrittenStayWhereTheyAre) {
    struct Case {
        const char* what;
        bool seeded;  ///< a file with progress is there
        mode_t fileMode;
        mode_t dirMode;
        StorageTrouble trouble;
        const char* reason;  ///< a fragment of troubleReason()
        int starsRead;       ///< what the game reads of the saved stars
    };
    const Case cases[] = {
        {"a file nobody may read", true, 0000, 0777, StorageTrouble::Unreadable, "cannot read", 0},
        {"a read-only file", true, 0444, 0777, StorageTrouble::ReadOnly, "read-only", 500},
        {"a writable file in a read-only folder", true, 0666, 0555, StorageTrouble::ReadOnly,
         "is read-only", 500},
        {"a read-only folder without a file yet", false, 0, 0555, StorageTrouble::ReadOnly,
         "takes no new file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.seeded) {
            SeedProgress(dir.path());
            ASSERT_EQ(chmod(dir.storeFile().c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chmod(dir.path().c_str(), c.dirMode), 0);
        const std::string before = ReadAll(dir.storeFile());
        const int code = InChild(DropRoot, [&] {
            {
                PrefStore store(dir.path());
                EXPECT_EQ(store.trouble(), c.trouble);
                EXPECT_NE(store.troubleReason().find(c.reason), std::string::npos)
                    << store.troubleReason();
            }
            PlayWithoutSaving(dir.path(), c.starsRead);
        });
        EXPECT_EQ(code, 0);
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(fs::exists(dir.storeFile()), c.seeded);
        EXPECT_EQ(ReadAll(dir.storeFile()), before);  // not a byte changed
        EXPECT_FALSE(AnyMovedAside(dir.path()));
    }
}

TEST(PrefStoreTroubleTest, AReadOnlyMountIsReadAndNeverWritten) {
    TempDir dir;
    SeedProgress(dir.path());
    const std::string before = ReadAll(dir.storeFile());
    // As root: the permission bits do not stop it, the read-only mount does.
    const int code = InChild(
        [&] {
            return OwnMounts() &&
                   mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                         nullptr) == 0;
        },
        [&] {
            {
                PrefStore store(dir.path());
                EXPECT_EQ(store.trouble(), StorageTrouble::ReadOnly);
            }
            PlayWithoutSaving(dir.path(), 500);
        });
    if (code == kSkipped) GTEST_SKIP() << "no mounts on this machine";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(dir.storeFile()), before);
    EXPECT_FALSE(AnyMovedAside(dir.path()));
}

TEST(PrefStoreTroubleTest, RowsThatBreakTheKindRulesAreSetAsideAndTheRestKept) {
    TempDir dir;
    SeedProgress(dir.path());
    // A tool that turned the checks off wrote rows the table's rules refuse.
    ASSERT_EQ(ExecSql(dir.storeFile(),
                      "PRAGMA ignore_check_constraints = ON;"
                      "INSERT INTO prefs VALUES('odd', 'bool', 1), ('old', 'double', 2.5)"),
              SQLITE_OK);
    LogCapture log;
    {
        PrefStore store(dir.path());
        EXPECT_EQ(store.trouble(), StorageTrouble::None);
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.movedAsidePath().empty());
        EXPECT_EQ(store.setAsideRows(), 2);
        EXPECT_EQ(store.GetInt("playerStar"), 500);
        EXPECT_EQ(store.GetInt("skin3"), 1);
        EXPECT_FALSE(store.HasKey("odd"));
        EXPECT_TRUE(store.SetInt("playerStar", 700));
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"odd\" (kind \"bool\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved them to prefs_set_aside"));
    EXPECT_FALSE(AnyMovedAside(dir.path()));
    // Kept in the same file, not lost; the store opens cleanly from then on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.storeFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs_set_aside ORDER BY key",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "odd");
    EXPECT_EQ(sqlite3_column_int(st, 2), 1);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(st, 2), 2.5);
    sqlite3_finalize(st);
    sqlite3_close(db);
    PrefStore again(dir.path());
    EXPECT_EQ(again.setAsideRows(), 0);
    EXPECT_EQ(again.GetInt("playerStar"), 700);
}

TEST(PrefStoreTroubleTest, LinksUnderTheStoresNamesAreNeverFollowed) {
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-journal"}) {
        SCOPED_TRACE(name);
        TempDir outside, dir;
        SeedProgress(outside.path());
        const std::string target = outside.file(name);
        if (!fs::exists(target)) std::ofstream(target) << "not ours";
        const std::string before = ReadAll(target);
        fs::create_symlink(target, dir.file(name));
        {
            PrefStore store(dir.path());
            EXPECT_EQ(store.trouble(), StorageTrouble::NotAFile);
            EXPECT_NE(store.troubleReason().find("symbolic link"), std::string::npos);
            EXPECT_FALSE(store.persistent());
            EXPECT_TRUE(store.SetInt("playerStar", 1));  // in memory
        }
        EXPECT_EQ(ReadAll(target), before);
        EXPECT_TRUE(fs::is_symlink(dir.file(name)));
        EXPECT_FALSE(AnyMovedAside(dir.path()));
    }
}

namespace {

/// A run of play on a disk that fills up: a purchase and the writes around it are kept in
/// memory, the player is told once, and the next change after room came back saves them
/// all. `fill(true)` fills the disk, `fill(false)` makes room again. The first write that
/// meets the full disk is a single one, or the purchase's commit (`purchaseFirst`).
void PlayOnAFillingDisk(const std::string& dir, const std::function<void(bool)>& fill,
                        bool purchaseFirst) {
    int told = 0;
    StorageTrouble heard = StorageTrouble::None;
    {
        PrefStore store(dir);
        ASSERT_TRUE(store.persistent());
        store.SetTroubleListener([&](StorageTrouble t) {
            ++told;
            heard = t;
        });
        ASSERT_TRUE(store.SetInt("playerStar", 500));
        fill(true);
        // Large enough to need new pages however much room the log kept from before.
        const std::string big(300000, 'b');
        if (!purchaseFirst) {
            EXPECT_TRUE(store.SetString("big2", big));
        }
        EXPECT_TRUE(store.Transaction([&] {
            store.SetInt("playerStar", 200);
            store.SetInt("skin4", 1);
            store.SetString("big", big);
        }));
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(store.SetInt("playerStar", 250));
        if (purchaseFirst) {
            EXPECT_TRUE(store.SetString("big2", big));
        }
        EXPECT_TRUE(store.DeleteKey("skin3"));
        EXPECT_EQ(store.trouble(), StorageTrouble::DiskFull);
        EXPECT_FALSE(store.saved());
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(heard, StorageTrouble::DiskFull);
        EXPECT_EQ(store.GetInt("playerStar"), 250);
        EXPECT_EQ(store.GetInt("skin4"), 1);

        fill(false);
        EXPECT_TRUE(store.SetInt("ballUsed", 2));  // takes the waiting changes with it
        EXPECT_TRUE(store.saved());
        EXPECT_EQ(store.trouble(), StorageTrouble::None);
        EXPECT_EQ(told, 1);
    }
    PrefStore reopened(dir);
    EXPECT_EQ(reopened.GetInt("playerStar"), 250);
    EXPECT_EQ(reopened.GetInt("skin4"), 1);
    EXPECT_EQ(reopened.GetInt("ballUsed"), 2);
    EXPECT_EQ(reopened.GetString("big2").size(), 300000u);
    EXPECT_FALSE(reopened.HasKey("skin3"));
}

}  // namespace

TEST(PrefStoreTroubleTest, ADiskThatFillsDuringPlayLosesNothing) {
    for (bool purchaseFirst : {true, false}) {
        SCOPED_TRACE(purchaseFirst ? "a fault-injecting VFS, the purchase first"
                                   : "a fault-injecting VFS, a single write first");
        TempDir dir;
        prefs_test::FullDiskVfs vfs;
        PlayOnAFillingDisk(
            dir.path(), [&](bool full) { vfs.Fill(full); }, purchaseFirst);
        EXPECT_GT(vfs.refusedWrites(), 0);
    }
    {
        SCOPED_TRACE("a small file system, filled for real");
        TempDir dir;
        const std::string filler = dir.file("filler");
        const int code = InChild(
            [&] {
                return OwnMounts() &&
                       mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m") == 0;
            },
            [&] {
                PlayOnAFillingDisk(
                    dir.path(),
                    [&](bool full) {
                        if (!full) {
                            fs::remove(filler);
                            return;
                        }
                        std::ofstream out(filler, std::ios::binary);
                        const std::string chunk(4096, 'f');
                        while (
                            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
                        }
                    },
                    true);
                umount(dir.path().c_str());
            });
        if (code == kSkipped)
            std::cout << "[ skipped  ] a small file system: no mounts on this machine\n";
        else
            EXPECT_EQ(code, 0);
    }
}
