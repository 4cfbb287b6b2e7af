// ballstream: parses the options, builds the app and runs it. In the browser the page's
// animation callback runs the frames instead of a loop. Natively a bot can play it
// (--bot STRATEGY).
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <vector>
#endif

#include "engine/app/App.h"
#include "engine/app/StopSignal.h"

#ifndef __EMSCRIPTEN__
#include <memory>

#include <CLI/CLI.hpp>

#include "app/bot/Bot.h"
#include "app/bot/BotOptions.h"
#include "game/Tuning.h"
#endif

#ifdef __EMSCRIPTEN__
namespace {

engine::App* g_app = nullptr;

/// The milliseconds of the game's own work in the last frames (the frame function, drawing
/// calls included, not the browser's compositing), for the page's figures and tests.
constexpr int kFrameWorkKept = 240;
double g_frameWork[kFrameWorkKept] = {};
int g_frameWorkCount = 0;

void BrowserFrame() {
    const double start = emscripten_get_now();
    const bool goOn = g_app->RunFrame();
    g_frameWork[g_frameWorkCount++ % kFrameWorkKept] = emscripten_get_now() - start;
    if (goOn) return;
    emscripten_cancel_main_loop();
    const int code = g_app->Finish();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", g_app->error().c_str());
    // The JavaScript inside is not C++: formatting would split its !== and ===.
    // clang-format off
    EM_ASM(
        {
            if (Module.onGameEnded) Module.onGameEnded($0);
        },
        code);
    // clang-format on
}

}  // namespace

/// The 95th percentile of the game's own work per frame over the last frames, in milliseconds
/// (0 before any frame).
extern "C" EMSCRIPTEN_KEEPALIVE double bs_frame_work_p95() {
    const int n = std::min(g_frameWorkCount, kFrameWorkKept);
    if (n == 0) return 0.0;
    std::vector<double> v(g_frameWork, g_frameWork + n);
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::min(n - 1, (n * 95) / 100))];
}
#endif

int main(int argc, char** argv) {
    // First of all: a TERM during start-up ends the run with its dump like any later one.
    engine::InstallStopSignals();
    engine::AppSettings settings;
    std::string message;
#ifdef __EMSCRIPTEN__
    int code = engine::ParseAppOptions(argc, argv, settings, message);
#else
    bot::BotOptions botOptions;
    std::string tuningPath;
    int code = engine::ParseAppOptions(argc, argv, settings, message, [&](CLI::App& cli) {
        bot::AddBotOptions(cli, botOptions);
        cli.add_option("--tuning", tuningPath,
                       "A balance experiment: a JSON file of rule numbers to use instead of "
                       "the shipped ones (strengthExponent, reviveRows, KValue)");
    });
#endif
    if (code >= 0) {
        std::fputs((message + "\n").c_str(), code == 0 ? stdout : stderr);
        return code;
    }
#ifndef __EMSCRIPTEN__
    if (!tuningPath.empty()) {
        Tuning tuning;
        std::string why;
        if (!Tuning::Load(tuningPath, tuning, why)) {
            std::fprintf(stderr, "ballstream: --tuning %s\n", why.c_str());
            return 2;
        }
        Tuning::Set(tuning);
        std::fprintf(stderr, "ballstream: a balance experiment's tuning is in effect (%s)\n",
                     tuningPath.c_str());
    }
    // A bot buys its revives from a host that answers at once, also in a window.
    if (botOptions.enabled() && settings.host.empty()) settings.host = "confirm";
#endif
#ifdef __EMSCRIPTEN__
    // The app lives as long as the page.
    g_app = new engine::App(settings);
    if (!g_app->Start()) {
        std::fprintf(stderr, "ballstream: %s\n", g_app->error().c_str());
        return g_app->Finish();
    }
    emscripten_set_main_loop(BrowserFrame, 0, 1);  // the browser's frame rate; never returns
    return 0;
#else
    engine::App app(settings);
    if (botOptions.enabled()) {
        auto player = std::make_unique<bot::Bot>(botOptions, settings.seed.value_or(0));
        std::string why;
        if (!player->Open(why)) {
            std::fprintf(stderr, "ballstream: bot: %s\n", why.c_str());
            return 2;
        }
        app.SetDriver(std::move(player));
    }
    code = app.Run();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", app.error().c_str());
    return code;
#endif
}
