// OutputFile: writing a file the player or a tool asked for (a screenshot, a state dump) whole
// or not at all. The bytes go to a fresh file beside the target, which takes the target's
// name only once every byte was written: a disk that fills on the way leaves the target as it
// was (or absent) and no cut file behind. A target that is no regular file (a device, a pipe)
// is written as it is, each write checked.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class OutputFile {
public:
    /// Writes `bytes` to `path`. False with `why` (the system's reason) when any of it could
    /// not be written; a regular file at `path` is then left as it was.
    static bool Write(const std::string& path, std::string_view bytes, std::string& why);
};

}  // namespace engine
