// The data folder's lock: flock(2) on a plain file of the folder, opened without following
// links and closed on exec.
#include "engine/platform/FolderLock.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

FolderLock::~FolderLock() {
    Release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      held_(std::exchange(other.held_, false)),
      inUse_(other.inUse_),
      holder_(std::move(other.holder_)),
      why_(std::move(other.why_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        held_ = std::exchange(other.held_, false);
        inUse_ = other.inUse_;
        holder_ = std::move(other.holder_);
        why_ = std::move(other.why_);
    }
    return *this;
}

void FolderLock::Release() {
#ifndef __EMSCRIPTEN__
    if (fd_ >= 0) {
        // Closing the last descriptor of the open file lets the lock go.
        ::close(fd_);
    }
#endif
    fd_ = -1;
    held_ = false;
}

#ifdef __EMSCRIPTEN__

FolderLock FolderLock::Take(const std::string&) {
    FolderLock lock;
    lock.held_ = true;
    return lock;
}

#else

namespace {

/// What the lock file says of its holder: "process N", or "" when it says nothing readable.
std::string ReadHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    return pid.empty() ? std::string() : "process " + pid;
}

}  // namespace

FolderLock FolderLock::Take(const std::string& dir) {
    FolderLock lock;
    const std::string path = dir + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    bool writable = fd >= 0;
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        // A folder that takes no new file (read-only): an existing lock file still tells
        // whether another copy plays here.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            lock.held_ = true;  // nothing can write the folder, nothing to keep out
            return lock;
        }
    }
    if (fd < 0 && errno == ELOOP) {
        lock.why_ = std::string(kFileName) + " is a symbolic link";
        return lock;
    }
    if (fd < 0) {
        // No folder to lock (it could not be made, a file stands under its name): the store
        // cannot use it either, and says why.
        lock.held_ = true;
        return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lock.why_ = std::string(kFileName) + " is not a regular file";
        ::close(fd);
        return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lock.inUse_ = errno == EWOULDBLOCK;
        if (lock.inUse_)
            lock.holder_ = ReadHolder(fd);
        else
            lock.why_ = std::string(kFileName) + ": " + std::strerror(errno);
        ::close(fd);
        return lock;
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            const ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
            (void)ignored;  // the holder's id only helps the message of a second copy
        }
    }
    lock.fd_ = fd;
    lock.held_ = true;
    return lock;
}

#endif

}  // namespace engine
