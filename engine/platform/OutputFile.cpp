// Writing an output file through a temporary sibling and a rename.
#include "engine/platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

bool WriteAll(int fd, std::string_view bytes, std::string& why) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/// Writes to the open `fd` and closes it; a close that fails (a file system that reports a
/// full disk only then) fails the write.
bool WriteAndClose(int fd, std::string_view bytes, std::string& why) {
    const bool written = WriteAll(fd, bytes, why);
    const int closed = ::close(fd);
    if (written && closed != 0) why = std::strerror(errno);
    return written && closed == 0;
}

}  // namespace

bool OutputFile::Write(const std::string& path, std::string_view bytes, std::string& why) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        return WriteAndClose(fd, bytes, why);
    }
    // A link to a regular file is written through: the temporary file goes beside what it
    // points at, so that the rename replaces the file and leaves the link.
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        ::free(real);
    }
    std::vector<char> temp(target.begin(), target.end());
    for (char c : std::string_view(".part-XXXXXX")) temp.push_back(c);
    temp.push_back('\0');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The file takes the permissions a plain create would give it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
    if (!WriteAndClose(fd, bytes, why) || ::rename(temp.data(), target.c_str()) != 0) {
        if (why.empty()) why = std::strerror(errno);
        ::unlink(temp.data());
        return false;
    }
    return true;
}

}  // namespace engine
