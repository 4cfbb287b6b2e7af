// ballstream: parses the options, builds the app and runs it. In the browser the page's
// animation callback runs the frames instead of a loop.
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/App.h"

#ifdef __EMSCRIPTEN__
namespace {

engine::App* g_app = nullptr;

void BrowserFrame() {
    if (g_app->RunFrame()) return;
    emscripten_cancel_main_loop();
    const int code = g_app->Finish();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", g_app->error().c_str());
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, code);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    engine::AppSettings settings;
    std::string message;
    int code = engine::ParseAppOptions(argc, argv, settings, message);
    if (code >= 0) {
        std::fputs((message + "\n").c_str(), code == 0 ? stdout : stderr);
        return code;
    }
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
    code = app.Run();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", app.error().c_str());
    return code;
#endif
}
