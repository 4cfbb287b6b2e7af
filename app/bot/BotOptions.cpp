// The bot's options on the app's command line.
#include "app/bot/BotOptions.h"

#include <CLI/CLI.hpp>

namespace bot {

namespace {
// CLI11 checks the value of --bot against this list while parsing, so a new strategy stays out of
// reach of the command line until its name is added here.
const std::vector<std::string> kStrategies{"sweep", "greedy", "planner"};
// Shared by the --bot-policy check and IsPolicy, so the two cannot disagree. A name added here
// without a matching branch in Target would be accepted and then never buy anything, just as
// "none" does.
const std::vector<std::string> kPolicies{"cheapest", "balanced", "count-first", "none"};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

bool IsPolicy(const std::string& name) {
    return Contains(kPolicies, name);
}

// CLI11 keeps references to the fields of `out` and writes them during the later parse, so `out`
// must still be alive then. An option that is not given leaves its field at the default from
// BotOptions.
void AddBotOptions(CLI::App& cli, BotOptions& out) {
    // Kept because the companions name it in needs(): giving --bot-runs without --bot, say, is a
    // parse error.
    CLI::Option* botOption =
        cli.add_option(
               "--bot", out.strategy,
               "Let a bot play through the input path: sweep (a steady sweep), greedy (at the "
               "block nearest the fail line) or planner (the angle that hurts the lowest "
               "blocks most, tried each second on a copy of the field)")
            ->check(CLI::IsMember(kStrategies));
    cli.add_option("--bot-policy", out.policy,
                   "How the bot spends stars on the settlement screen: cheapest, balanced, "
                   "count-first or none (default balanced)")
        ->check(CLI::IsMember(kPolicies))
        ->needs(botOption);
    cli.add_option("--bot-runs", out.runs, "Runs in the bot's career (default 1)")
        ->check(CLI::Range(1, 1000000))
        ->needs(botOption);
    // The range includes 0 so that "no limit" can also be asked for explicitly.
    cli.add_option("--bot-hours", out.hours,
                   "End the career once this many game hours have passed (default: no limit)")
        ->check(CLI::Range(0.0, 10000.0))
        ->needs(botOption);
    cli.add_option("--bot-revives", out.revives,
                   "Revives the bot buys per run (default 0: it declines)")
        ->check(CLI::Range(0, 1000))
        ->needs(botOption);
    cli.add_option("--bot-csv", out.csvPath, "Append one CSV row per run to this file")
        ->needs(botOption);
    cli.add_option("--bot-timeline", out.timelinePath,
                   "Append one CSV row per sample of every run to this file")
        ->needs(botOption);
    // The lower bound keeps the interval above zero; 0.05 asks for 20 rows per second of play.
    cli.add_option("--bot-sample", out.sampleSeconds,
                   "Seconds of play between two timeline rows (default 1)")
        ->check(CLI::Range(0.05, 60.0))
        ->needs(botOption);
}

}  // namespace bot
