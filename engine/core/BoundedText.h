// Bounds on text read from files before it is parsed: how deep JSON values may nest, how
// long a line may be, and how large a file may be. The JSON parser itself copes with any
// depth, but the code that copies and walks the values recurses, and an endless or huge file
// (a device, a stray log) must not be read until memory runs out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct TextLimits {
    size_t maxDepth;      ///< arrays and objects nested in each other
    size_t maxLineBytes;  ///< bytes of one line, its line end not counted
};

/// Empty when `text` keeps within `limits`; otherwise what it breaks ("nesting deeper than
/// 64", "a line longer than 4096 bytes"), with `line` set to the 1-based line where it
/// happens. Brackets inside JSON strings do not count.
std::string CheckJsonText(std::string_view text, const TextLimits& limits, size_t& line);

/// Reads the regular file `path` (a link to one is fine) into `out`. False with the reason
/// in `why` when it is missing, is not a regular file (a folder, a device, a pipe), cannot
/// be read or holds more than `maxBytes` bytes.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why);

/// Reads the open descriptor `fd` to its end into `out`. False with `why` on a read error or
/// when it holds more than `maxBytes` bytes (then `out` is empty).
bool ReadToEnd(int fd, size_t maxBytes, std::string& out, std::string& why);

}  // namespace engine
