// ballstream: parses the options, builds the app and runs it.
#include <cstdio>

#include "engine/app/App.h"

int main(int argc, char** argv) {
    engine::AppSettings settings;
    std::string message;
    int code = engine::ParseAppOptions(argc, argv, settings, message);
    if (code >= 0) {
        std::fputs((message + "\n").c_str(), code == 0 ? stdout : stderr);
        return code;
    }
    engine::App app(settings);
    code = app.Run();
    if (code != 0) std::fprintf(stderr, "ballstream: %s\n", app.error().c_str());
    return code;
}
