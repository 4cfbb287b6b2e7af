// FolderLock: one game per data folder. An advisory lock on the file "ballstream.lock" in the
// folder, taken without waiting and held for as long as the lock lives; the system releases
// it when the process ends in any way (a kill -9 included), so no stale lock is ever left to
// clear. A second copy of the game, a headless run or a tool on the same folder finds it
// taken and leaves the folder alone. The file holds the holder's process id, for the message.
//
// In the browser the page keeps one playing tab (Web Locks, web/shell.html): there the lock
// is always had.
#pragma once

#include <string>

namespace engine {

class FolderLock {
public:
    /// The lock file's name inside the data folder.
    static constexpr const char* kFileName = "ballstream.lock";

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Takes the lock of `dir`. Never waits: when another holds it, inUse() says so.
    static FolderLock Take(const std::string& dir);

    /// This process holds the folder (or the folder takes no lock file at all, being
    /// read-only: then nothing can write it either).
    bool held() const { return held_; }
    /// Another process holds the folder.
    bool inUse() const { return inUse_; }
    /// Who holds it ("process 1234"), as far as the lock file says; "" when unknown.
    const std::string& holder() const { return holder_; }
    /// Why no lock file could be used (a link under its name), when neither held nor in use.
    const std::string& why() const { return why_; }
    /// Lets the folder go (the destructor does it too).
    void Release();

private:
    int fd_ = -1;
    bool held_ = false;
    bool inUse_ = false;
    std::string holder_;
    std::string why_;
};

}  // namespace engine
