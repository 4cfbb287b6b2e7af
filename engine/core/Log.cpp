// spdlog backend of the runtime's log and the capture used by tests.
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// Sends each log line to the live captures and then to one spdlog logger, whose sinks are the
// console and the files added later. Info, Warning and Error all go through Write, which shortens
// the text once so captures and sinks get the same line. The list of captures holds plain pointers
// that LogCapture adds and removes itself. The list and the logger are created on first use.
// Nothing here locks and the sinks are the single-threaded kind, so calls must not overlap between
// threads.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

struct Sinks {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_st> console;
    std::shared_ptr<spdlog::logger> logger;
    bool consoleEnabled = true;
};

Sinks& Get() {
    static Sinks s = [] {
        Sinks v;
        v.console = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
        v.logger = std::make_shared<spdlog::logger>("ballstream", v.console);
        v.logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
        v.logger->set_level(spdlog::level::info);
        // Info lines may sit in a sink's buffer until a warning or error flushes them.
        v.logger->flush_on(spdlog::level::warn);
        return v;
    }();
    return s;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Info(std::string_view m) {
    Write(LogLevel::Info, m);
}
void Log::Warning(std::string_view m) {
    Write(LogLevel::Warning, m);
}
void Log::Error(std::string_view m) {
    Write(LogLevel::Error, m);
}

std::string Log::Bounded(std::string_view message) {
    if (message.size() <= kMaxMessageBytes) return std::string(message);
    // Here the message is longer than the limit, so message[cut] is a valid index. If a three-byte
    // character fills bytes 999 to 1001, cut steps back from 1000 to 999 and the whole character
    // is dropped.
    size_t cut = kMaxMessageBytes;
    // Back to the first byte of a UTF-8 sequence, so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    return std::string(message.substr(0, cut)) + "… (" + std::to_string(message.size()) + " bytes)";
}

void Log::Write(LogLevel level, std::string_view message) {
    const std::string line = Bounded(message);
    for (LogCapture* c : Captures()) c->records_.push_back({level, line});
    // The text is passed as an argument, not as the format, so braces in a message are printed as
    // they are.
    Get().logger->log(ToSpd(level), "{}", line);
}

bool Log::AddFile(const std::string& path) {
    try {
        // The false means do not truncate: earlier content stays.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, false);
        sink->set_level(spdlog::level::info);
        Get().logger->sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        Error(std::string("cannot open log file ") + path + ": " + e.what());
        return false;
    }
}

void Log::SetConsoleLevel(LogLevel level) {
    // A disabled console stays off whatever level is asked for.
    Get().console->set_level(Get().consoleEnabled ? ToSpd(level) : spdlog::level::off);
}

void Log::SetConsoleEnabled(bool enabled) {
    Get().consoleEnabled = enabled;
    Get().console->set_level(enabled ? spdlog::level::info : spdlog::level::off);
}

LogCapture::LogCapture() {
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    auto& v = Captures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
    return static_cast<int>(std::count_if(
        records_.begin(), records_.end(),
        [&](const LogRecord& r) { return r.level == level && r.message == message; }));
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(fragment) != std::string::npos;
    });
}

}  // namespace engine
