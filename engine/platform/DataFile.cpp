// Opening data-folder files with O_NOFOLLOW and checking what was opened before using it.
#include "engine/platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/BoundedText.h"

namespace engine {
namespace {

/// Opens `dir`/`name` with `flags` (plus no-follow): the descriptor, or -1 with `why` set.
int OpenPlain(const std::string& dir, std::string_view name, int flags, std::string& why) {
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
        why = "not a plain file name";
        return -1;
    }
    const std::string path = dir + "/" + std::string(name);
    // O_NONBLOCK: a pipe planted under the name must not make the game wait for a reader.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            why = "a symbolic link";
        else if (errno == ENOENT && !(flags & O_CREAT))
            why = "absent";
        else
            why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_nlink > 1) {
        why = "a file with other names (a hard link)";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool WriteAll(int fd, std::string_view text, std::string& why) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/// Writes `text` at the end of the file (`append`) or in place of what it held. The file is
/// emptied only once it is known to be the folder's own, never at opening.
bool WriteTo(bool append, const std::string& dir, std::string_view name, std::string_view text,
             std::string& why) {
    const int fd = OpenPlain(dir, name, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), why);
    if (fd < 0) return false;
    bool ok = true;
    if (!append && ::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    ok = ok && WriteAll(fd, text, why);
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

bool DataFile::Append(const std::string& dir, std::string_view name, std::string_view text,
                      std::string& why) {
    return WriteTo(true, dir, name, text, why);
}

bool DataFile::Replace(const std::string& dir, std::string_view name, std::string_view text,
                       std::string& why) {
    return WriteTo(false, dir, name, text, why);
}

bool DataFile::Read(const std::string& dir, std::string_view name, size_t maxBytes,
                    std::string& out, std::string& why) {
    out.clear();
    const int fd = OpenPlain(dir, name, O_RDONLY, why);
    if (fd < 0) return false;
    const bool ok = ReadToEnd(fd, maxBytes, out, why);
    ::close(fd);
    return ok;
}

}  // namespace engine
