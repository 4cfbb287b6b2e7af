// The command line of the app, through CLI11.
#include <CLI/CLI.hpp>

#include "engine/app/AppSettings.h"

namespace engine {

// Turns the command line into an AppSettings. Options are bound to a local copy, or to plain
// locals where the setting is optional; CLI11 parses and checks them together with whatever the
// caller's hook adds, and the copy reaches the caller only after a clean parse. A return of -1
// means go on, and other values are exit codes with a text in `message`. The tag check here serves
// as the validator of --lang.
bool IsLanguageTag(const std::string& tag) {
    // Subtags of 1 to 8 letters or digits joined by '-' (or the locale's '_'), the first of
    // letters: "zh", "zh-CN", "zh-Hans-CN", "en_GB". Nothing else reaches the language table.
    if (tag.empty() || tag.size() > 35) return false;
    size_t length = 0;
    bool first = true;
    for (char c : tag) {
        if (c == '-' || c == '_') {
            // A separator must close a non-empty subtag, so "-zh" and "zh--CN" both fail here.
            if (length == 0) return false;
            length = 0;
            first = false;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        // `first` stays true until the first separator, so "zh-2" passes but "z2" fails. The
        // increment runs only for an accepted character, and a ninth one in the same subtag fails.
        if (!(letter || (digit && !first)) || ++length > 8) return false;
    }
    // The length is zero here only when the tag ends in a separator, as in "zh-".
    return length > 0;
}

int ParseAppOptions(int argc, const char* const* argv, AppSettings& out, std::string& message) {
    return ParseAppOptions(argc, argv, out, message, nullptr);
}

int ParseAppOptions(int argc, const char* const* argv, AppSettings& out, std::string& message,
                    const ExtraOptions& extra) {
    CLI::App cli{"Ballstream: a portrait ball-launching brick breaker.", "ballstream"};
    // The defaults in AppSettings survive for options that are not given, since CLI11 writes a
    // bound variable only when its option has a value.
    AppSettings s;
    uint64_t seed = 0;
    double seconds = 0;
    int64_t frames = 0;
    cli.add_flag("--headless", s.headless,
                 "No window: draw off-screen on a virtual clock that advances 1/fps per frame");
    cli.add_option("--fps", s.fps, "Frames per second (default 60)")
        ->check(CLI::Range(1.0, 1000.0));
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the shared random generator and GUIDs");
    cli.add_option("--data-dir", s.dataDir, "Where the preferences and analytics are kept");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after T seconds of unscaled time")
                           ->check(CLI::NonNegativeNumber);
    auto* framesOpt =
        cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--script", s.scriptPath, "Timed input events, one JSON object per line");
    cli.add_option("--screenshot", s.screenshotPath,
                   "Save the last frame as a PNG file at the end");
    cli.add_option("--dump-state", s.dumpStatePath, "Write the state as JSON at the end");
    cli.add_option("--log", s.logPath, "Also write the log to this file");
    cli.add_option("--font", s.fontPath, "The font file to draw text with");
    cli.add_option("--width", s.width, "Window width in pixels (default 540)")
        ->check(CLI::Range(64, 8192));
    cli.add_option("--height", s.height, "Window height in pixels (default 960)")
        ->check(CLI::Range(64, 8192));
    cli.add_option("--time-url", s.timeUrl, "Network time host, http://HOST[:PORT]");
    cli.add_flag("--autostart", s.autostart,
                 "Start a run as soon as the start menu is shown (as its start button would)");
    cli.add_option("--lang", s.language,
                   "Show the game in this language for this session (en, zh, or a tag such as "
                   "zh-CN); not saved")
        ->check(CLI::Validator(
            [](std::string& tag) -> std::string {
                // CLI11 takes an empty string from a validator as acceptance and other text as the
                // error to report.
                return IsLanguageTag(tag)
                           ? std::string()
                           : std::string(
                                 "must be a language code such as en or zh, or a tag "
                                 "such as zh-CN");
            },
            "TAG"));
    cli.add_option("--host", s.host,
                   "How the purchase host answers: confirm, cancel or ask (default: ask with a "
                   "window, confirm headless)")
        ->check(CLI::IsMember({"confirm", "cancel", "ask"}));
    cli.add_option("--analytics-key", s.analyticsKey,
                   "Application key of the analytics service (32 upper-case hex digits)")
        ->envname("BALLSTREAM_ANALYTICS_KEY")
        ->check(CLI::Validator(
            [](std::string& key) -> std::string {
                bool ok = key.size() == 32;
                for (char c : key) ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
                return ok ? std::string() : std::string("must be 32 upper-case hexadecimal digits");
            },
            "KEY"));
    // Runs before the parse so that the added options are known to it. Their names must differ
    // from those above: CLI11 throws on a duplicate, and this call is outside the try.
    if (extra) extra(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = cli.help();
        // The help exception derives from ParseError, so its handler has to come first. `out` is
        // left untouched on this path and on errors.
        return 0;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + "\nRun with --help for the options.";
        // Some CLI11 exceptions carry exit code 0; mapping that to 2 keeps 0 for help alone.
        return e.get_exit_code() == 0 ? 2 : e.get_exit_code();
    }
    // The count separates "--seed 0", which sets the seed to 0, from no --seed, which leaves it
    // unset. The next two work alike.
    if (seedOpt->count()) s.seed = seed;
    if (secondsOpt->count()) s.seconds = seconds;
    if (framesOpt->count()) s.frames = frames;
    out = s;
    return -1;
}

}  // namespace engine
