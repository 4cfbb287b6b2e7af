// StopSignal: the stop flag that TERM and INT raise.
#include "engine/app/StopSignal.h"

#include <csignal>

namespace engine {

namespace {

volatile std::sig_atomic_t g_stop = 0;

#ifndef __EMSCRIPTEN__
void OnStopSignal(int) {
    g_stop = 1;
}
#endif

}  // namespace

void InstallStopSignals() {
#ifndef __EMSCRIPTEN__
    const int signals[] = {SIGTERM, SIGINT};
    for (const int sig : signals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Restarted calls keep file and store writes whole; the handler goes after its first
        // signal, so a second one ends a game that does not stop.
        action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESTART) |
                                           static_cast<unsigned>(SA_RESETHAND));
        sigaction(sig, &action, nullptr);
    }
#endif
}

bool StopSignalled() {
    return g_stop != 0;
}

}  // namespace engine
