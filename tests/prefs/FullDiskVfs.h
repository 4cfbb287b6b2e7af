// Test support: a SQLite VFS over the default one whose writes fail as on a full disk while
// it is switched on, for machines where no small file system can be mounted to fill for real.
#pragma once

#include <sqlite3.h>

namespace prefs_test {

/// While alive, the default VFS of every new connection; Fill(true) makes every write and
/// truncation of a file fail with SQLITE_FULL until Fill(false).
class FullDiskVfs {
public:
    FullDiskVfs();
    ~FullDiskVfs();
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    void Fill(bool full) { full_ = full; }
    /// Writes refused since the VFS was made.
    int refusedWrites() const { return refused_; }

private:
    struct File;
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static bool full_;
    static int refused_;
    sqlite3_vfs vfs_{};
    sqlite3_vfs* base_ = nullptr;
};

}  // namespace prefs_test
