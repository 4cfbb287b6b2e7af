// Checking JSON text against its limits in one pass, and reading regular files up to a size.
#include "engine/core/BoundedText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

// Scans JSON text byte by byte against nesting and line limits, and loads files through a
// descriptor under a byte cap. The scan tracks just enough string state to ignore quoted brackets;
// it neither matches bracket kinds nor validates the JSON, which is left to the parser.
// ReadRegularFile checks the type and size of what it opened, then passes the descriptor to
// ReadToEnd, which counts the bytes again as they arrive.
std::string CheckJsonText(std::string_view text, const TextLimits& limits, size_t& line) {
    line = 1;
    size_t depth = 0;
    size_t lineStart = 0;
    bool inString = false;
    bool escaped = false;
    // `end` is one past the line's last byte. With a limit of 3, "abc\r\n" gives 4 bytes, less one
    // for the '\r', and passes. The zero test keeps an empty line from looking at the byte before
    // it.
    auto tooLong = [&](size_t end) {
        size_t bytes = end - lineStart;
        if (bytes > 0 && text[end - 1] == '\r') --bytes;
        return bytes > limits.maxLineBytes;
    };
    const std::string longLine =
        "a line longer than " + std::to_string(limits.maxLineBytes) + " bytes";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            // Checked before `line` advances, so the number reported is that of the long line
            // itself.
            if (tooLong(i)) return longLine;
            ++line;
            lineStart = i + 1;
            escaped = false;
            continue;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limits.maxDepth)
                return "nesting deeper than " + std::to_string(limits.maxDepth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Depth is unsigned: a stray closing bracket at depth 0 is ignored, since a decrement
            // would wrap it to a huge value.
            --depth;
        }
    }
    // The last line may have no '\n', so the loop has not measured it.
    if (tooLong(text.size())) return longLine;
    return {};
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why) {
    // Non-blocking, so that opening a pipe with no writer does not wait; fstat then tells
    // what was opened, whatever the path named a moment before.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        ok = false;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // The size from fstat is only an early refusal; a file that grows afterwards is still stopped
    // by the count in ReadToEnd.
    if (ok) ok = ReadToEnd(fd, maxBytes, out, why);
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool ReadToEnd(int fd, size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
        } else if (n == 0) {
            return true;
        } else if (out.size() + static_cast<size_t>(n) > maxBytes) {
            // The sum is tested before appending: with a cap of 10, 8 bytes held and 3 read make
            // 11 and fail, while exactly 10 pass.
            why = "larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        out.clear();
        return false;
    }
}

}  // namespace engine
