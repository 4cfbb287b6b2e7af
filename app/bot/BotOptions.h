// BotOptions: what the command line asks of the bot (--bot STRATEGY and its companions).
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace bot {

struct BotOptions {
    std::string strategy;  ///< "sweep", "greedy" or "planner"; "" = no bot
    std::string policy =
        "balanced";              ///< how stars are spent: cheapest, balanced, count-first, none
    int runs = 1;                ///< the career ends after this many runs...
    double hours = 0.0;          ///< ...or once this many game hours have passed (0: no limit)
    int revives = 0;             ///< revives taken per run (each one a store purchase)
    std::string csvPath;         ///< one row per run
    std::string timelinePath;    ///< one row per sample of a run
    double sampleSeconds = 1.0;  ///< seconds of play between two timeline rows

    bool enabled() const { return !strategy.empty(); }
};

/// Whether --bot-policy accepts `name`.
bool IsPolicy(const std::string& name);

/// Adds --bot, --bot-policy, --bot-runs, --bot-hours, --bot-revives, --bot-csv,
/// --bot-timeline and --bot-sample to `cli`, filling `out`.
void AddBotOptions(CLI::App& cli, BotOptions& out);

}  // namespace bot
