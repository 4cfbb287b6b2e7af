// AppSettings: everything the command line sets, kept for the parts that read it later
// (the network time host, the purchase host's answer).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace engine {

struct AppSettings {
    bool headless = false;
    double fps = 60.0;              ///< frames per second (the virtual clock's step headless)
    std::optional<uint64_t> seed;   ///< reseeds Random and Guid when set
    std::string dataDir;            ///< prefs and analytics; "" = DefaultDataDir()
    std::optional<double> seconds;  ///< stop after this much unscaled time
    std::optional<int64_t> frames;  ///< stop after this many frames
    std::string scriptPath;
    std::string screenshotPath;  ///< written at the end
    std::string dumpStatePath;   ///< written at the end
    std::string logPath;
    std::string fontPath;
    int width = 540;
    int height = 960;
    std::string timeUrl;  ///< network time host, "http://HOST[:PORT]"
    std::string host;  ///< purchase answer: "confirm", "cancel" or "ask"; "" = ask with a window,
                       ///< confirm headless
    bool autostart = false;  ///< start a run as soon as the start menu is shown
    /// The language of this session ("en", "zh", "zh-CN"): a language code or tag (its first
    /// part names the language), checked against the game's languages at start-up; "" = the saved
    /// choice, else the system's language.
    std::string language;
    /// Application key of the analytics service: 32 upper-case hexadecimal characters, from
    /// --analytics-key or BALLSTREAM_ANALYTICS_KEY; "" = none issued. Never logged in full.
    std::string analyticsKey;
};

/// A language code or tag as --lang takes it: subtags of 1 to 8 ASCII letters or digits
/// joined by '-' or '_', the first of letters ("en", "zh-CN", "zh-Hans-CN"), 35 at most.
bool IsLanguageTag(const std::string& tag);

/// Parses the command line into `out`. Returns -1 to go on; otherwise the process should
/// exit with the returned code (0 after --help, non-zero after a bad option, with the
/// message in `message`).
int ParseAppOptions(int argc, const char* const* argv, AppSettings& out, std::string& message);

/// Adds options of a layer above the engine (the bot's) to the same command line, so that
/// --help lists them and a bad value is an error like any other.
using ExtraOptions = std::function<void(CLI::App&)>;
int ParseAppOptions(int argc, const char* const* argv, AppSettings& out, std::string& message,
                    const ExtraOptions& extra);

}  // namespace engine
