// DataFile: reading and writing the game's own files in its data folder without ever
// following a link out of it. A file name is a plain name inside the folder; the file must
// be a regular file with no other name (no symbolic link, no hard link to a file elsewhere,
// no device or pipe). Anything else is refused with the reason, and nothing is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class DataFile {
public:
    /// Appends `text` to `dir`/`name`, creating the file when missing.
    static bool Append(const std::string& dir, std::string_view name, std::string_view text,
                       std::string& why);
    /// Replaces the contents of `dir`/`name` with `text`, creating the file when missing.
    static bool Replace(const std::string& dir, std::string_view name, std::string_view text,
                        std::string& why);
    /// Reads `dir`/`name` (at most `maxBytes`). False with `why` when it is missing ("absent"),
    /// not a plain regular file or larger.
    static bool Read(const std::string& dir, std::string_view name, size_t maxBytes,
                     std::string& out, std::string& why);
};

}  // namespace engine
