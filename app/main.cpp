// ballstream: parses the options, builds the app and runs it. In the browser the page's
// animation callback runs the frames instead of a loop. Natively a bot can play it
// (--bot STRATEGY).
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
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

void BrowserFrame() {
    if (g_app->RunFrame()) return;
    emscripten_cancel_main_loop();
    const int code = g_app->Finish();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", g_app->error().c_str());
    EM_ASM(
        {
            if (Module.onGameEnded) Module.onGameEnded($0);
        },
        code);
}

}  // namespace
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
