// Logging at three levels (information, warning, error) through spdlog, with a capture
// that tests use to read what was logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level;
    std::string message;
};

class Log {
public:
    /// A message longer than this (in bytes) is cut to it, at a character boundary, and ends
    /// in "… (N bytes)" with its full length: one huge stored value must not flood the log.
    static constexpr size_t kMaxMessageBytes = 1000;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    /// `message` as Write would log it: unchanged, or cut as kMaxMessageBytes says.
    static std::string Bounded(std::string_view message);

    /// Also writes every line to `path` (appending). Returns false if it cannot be opened.
    static bool AddFile(const std::string& path);
    /// Lowest level written to the console (the default is Info; tests raise it).
    static void SetConsoleLevel(LogLevel level);
    /// Silences the console entirely (captures and files still receive every line).
    static void SetConsoleEnabled(bool enabled);
};

/// While alive, records every line logged, in order. Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return records_; }
    /// Number of lines of `level` whose text equals `message` exactly.
    int Count(LogLevel level, std::string_view message) const;
    /// True if any line of `level` contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { records_.clear(); }

private:
    friend class Log;
    std::vector<LogRecord> records_;
};

}  // namespace engine
