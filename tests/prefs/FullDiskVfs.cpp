// The full-disk VFS: every file method forwards to the default VFS's file, except writes
// and truncations while the disk is "full".
#include "tests/prefs/FullDiskVfs.h"

#include <cstring>

namespace prefs_test {

// A SQLite VFS shim is registered here as the default, so that tests can make the disk look full
// at will. Open builds a File wrapper in the memory SQLite allots and opens the default VFS's file
// right behind it; from then on SQLite calls the wrapper's methods, which pass each call to that
// real file. Write and Truncate look at full_ first and count what they refuse in refused_. Both
// are static because the C method pointers carry no object, so all open files share them and the
// constructor resets them. Connections opened through the shim must be closed before it is
// destroyed.
bool FullDiskVfs::full_ = false;
int FullDiskVfs::refused_ = 0;

// SQLite hands every method a sqlite3_file*, and Real casts it back to File*. That works only
// while base is the first member.
struct FullDiskVfs::File {
    sqlite3_file base;   ///< what SQLite sees; its methods are ours
    sqlite3_file* real;  ///< the default VFS's file, right behind this struct
    // Kept per file, because the version and the optional methods are taken from the real file at
    // each open.
    sqlite3_io_methods methods;

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Close(sqlite3_file* f) {
        sqlite3_file* r = Real(f);
        return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    }
    static int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), buf, n, at);
    }
    static int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        // Refused before the real file is touched, so its contents stay as they were.
        if (full_) {
            ++refused_;
            return SQLITE_FULL;
        }
        return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (full_) {
            ++refused_;
            return SQLITE_FULL;
        }
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
    static int CheckReserved(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Characteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int del) {
        return Real(f)->pMethods->xShmUnmap(Real(f), del);
    }
    static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
    }
};

int FullDiskVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                      int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    // Zeroing leaves the optional method pointers null unless they are filled in below.
    std::memset(f, 0, sizeof(File));
    // f + 1 is the first byte after the wrapper, inside the extra space that szOsFile asks for.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = base->xOpen(base, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        // SQLite calls xClose only on a file whose pMethods is set, so null marks this one as not
        // open.
        f->base.pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* r = f->real->pMethods;
    sqlite3_io_methods& m = f->methods;
    // SQLite decides from iVersion which methods exist: shared memory from 2, memory-mapped
    // fetches from 3. Claiming more than the real file has would forward calls to missing
    // pointers.
    m.iVersion = r->iVersion;
    m.xClose = File::Close;
    m.xRead = File::Read;
    m.xWrite = File::Write;
    m.xTruncate = File::Truncate;
    m.xSync = File::Sync;
    m.xFileSize = File::FileSize;
    m.xLock = File::Lock;
    m.xUnlock = File::Unlock;
    m.xCheckReservedLock = File::CheckReserved;
    m.xFileControl = File::FileControl;
    m.xSectorSize = File::SectorSize;
    m.xDeviceCharacteristics = File::Characteristics;
    if (r->iVersion >= 2) {
        m.xShmMap = File::ShmMap;
        m.xShmLock = File::ShmLock;
        m.xShmBarrier = File::ShmBarrier;
        m.xShmUnmap = File::ShmUnmap;
    }
    if (r->iVersion >= 3) {
        m.xFetch = File::Fetch;
        m.xUnfetch = File::Unfetch;
    }
    f->base.pMethods = &m;
    return SQLITE_OK;
}

FullDiskVfs::FullDiskVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    full_ = false;
    refused_ = 0;
    vfs_ = *base_;  // every other method stays the default's, called with its own object
    vfs_.zName = "ballstream-full-disk";
    // SQLite allocates this many bytes per file. If File took 168 bytes and the default's file
    // 120, each open would get 288, with the real file at offset 168.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = base_;
    vfs_.pNext = nullptr;
    vfs_.xOpen = Open;
    // The default's methods take the default VFS object: hand it to them.
    vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) {
        auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
        return b->xDelete(b, n, s);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* out) {
        auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
        return b->xAccess(b, n, f, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        auto* b = static_cast<sqlite3_vfs*>(v->pAppData);
        return b->xFullPathname(b, n, size, out);
    };
    sqlite3_vfs_register(&vfs_, 1);
}

FullDiskVfs::~FullDiskVfs() {
    full_ = false;
    // SQLite picks an arbitrary default when the current one is unregistered, so the old default
    // is named again explicitly.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
}

}  // namespace prefs_test
