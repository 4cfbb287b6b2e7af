// The platform functions: the desktop's defaults, and the browser's calls into the page.
#include "engine/platform/Platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>

#include "engine/prefs/PrefStore.h"

namespace engine::platform {

namespace {
std::function<void()> g_pauseRequest;
int g_persistStarted = 0;
int g_persistFinished = 0;
#ifdef __EMSCRIPTEN__
bool g_persistRunning = false;
bool g_persistAgain = false;
constexpr const char* kBrowserDataDir = "/ballstream";
constexpr const char* kBrowserFontPath = "/fonts/ui.ttf";

// Declared early because bs_persist_done and StartPersist lead to each other.
void StartPersist();
#endif
}  // namespace

#ifdef __EMSCRIPTEN__

// The script in StartPersist finds this by its exported name, so it needs C linkage and must be
// kept by the linker although no C++ code calls it. A failed copy also counts as finished and is
// not retried by itself.
extern "C" EMSCRIPTEN_KEEPALIVE void bs_persist_done(int ok) {
    ++g_persistFinished;
    g_persistRunning = false;
    if (!ok) emscripten_log(EM_LOG_CONSOLE | EM_LOG_WARN, "storage: saving to the browser failed");
    if (g_persistAgain) {
        // Cleared before the restart, so a request made during the new copy is noted afresh. Left
        // set, it would start copies without end.
        g_persistAgain = false;
        StartPersist();
    }
}

namespace {
void StartPersist() {
    // Set before the script runs, so that the completion callback is what clears it.
    g_persistRunning = true;
    ++g_persistStarted;
    // IDBFS copies what changed in the mounted folder into IndexedDB, asynchronously.
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM({
        FS.syncfs(false, function(err) {
            if (err) console.warn("storage: syncfs failed", err);
            Module["_bs_persist_done"](err ? 0 : 1);
        });
    });
    // clang-format on
}
}  // namespace

/// 1 when every copy to the browser's storage has finished and none waits (tests wait on it).
extern "C" EMSCRIPTEN_KEEPALIVE int bs_storage_idle() {
    return !g_persistRunning && !g_persistAgain ? 1 : 0;
}

bool IsBrowser() {
    return true;
}
std::string DefaultDataDirectory() {
    return kBrowserDataDir;
}
std::string BundledFontPath() {
    return kBrowserFontPath;
}

std::string PreferredLanguage() {
    // The script cuts the tag to 64 characters, which with the terminator fits for plain ASCII;
    // stringToUTF8 also stops at the buffer's size. The result is empty when the browser names no
    // language.
    char tag[72] = {};
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM(
        {
            var n = typeof navigator !== "undefined" ? navigator : {};
            var tag = (n.languages && n.languages[0]) || n.language || "";
            stringToUTF8(String(tag).slice(0, 64), $0, $1);
        },
        tag, static_cast<int>(sizeof tag));
    // clang-format on
    return tag;
}

void SetPageLanguage(const std::string& code) {
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM(
        {
            var page = typeof window !== "undefined" ? window.BallstreamPage : undefined;
            if (page && typeof page.setLanguage === "function") {
                // The hook belongs to the page and is optional. The catch keeps its exceptions
                // from passing through the C++ caller.
                try { page.setLanguage(UTF8ToString($0)); }
                catch (e) { console.warn("page: setLanguage failed", e); }
            }
        },
        code.c_str());
    // clang-format on
}

void Vibrate(int milliseconds) {
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM(
        {
            if (typeof navigator !== "undefined" && navigator.vibrate) {
                try { navigator.vibrate($0); } catch (e) {}
            }
        },
        milliseconds);
    // clang-format on
}

void PersistFiles() {
    if (g_persistRunning) {
        g_persistAgain = true;
        return;
    }
    StartPersist();
}

void SendAnalyticsLine(const std::string& json) {
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM(
        {
            var text = UTF8ToString($0);
            console.info("[analytics] " + text);
            if (typeof window !== "undefined" && typeof window.BallstreamAnalytics === "function") {
                // Parsing sits inside the try as well, so malformed JSON ends in a warning just
                // like a failing hook.
                try { window.BallstreamAnalytics(JSON.parse(text)); }
                catch (e) { console.warn("analytics hook failed", e); }
            }
        },
        json.c_str());
    // clang-format on
}

bool PagePay(float price, const std::string& name, const std::string& description,
             const std::string& key) {
    // JavaScript, which the formatter would break.
    // clang-format off
    int ok = EM_ASM_INT(
        {
            var host = typeof window !== "undefined" ? window.BallstreamHost : undefined;
            if (!host || typeof host.pay !== "function") return 0;
            try {
                host.pay($0, UTF8ToString($1), UTF8ToString($2), UTF8ToString($3));
            } catch (e) {
                console.warn("host: pay failed", e);
                return 0;
            }
            return 1;
        },
        static_cast<double>(price), name.c_str(), description.c_str(), key.c_str());
    // clang-format on
    return ok != 0;
}

// The page's own functions, where it has them (a page embedding the game may not).
void SetRunPlaying(bool playing) {
    // clang-format off
    EM_ASM(
        {
            var page = typeof window == "undefined" ? null : window.BallstreamPage;
            if (page && typeof page.setRunPlaying == "function") page.setRunPlaying($0 ? true : false);
        },
        playing ? 1 : 0);
    // clang-format on
}

void AskToKeepStorage() {
    // clang-format off
    EM_ASM({
        var page = typeof window == "undefined" ? null : window.BallstreamPage;
        if (page && typeof page.somethingToKeep == "function") page.somethingToKeep();
    });
    // clang-format on
}

/// The page asks the game to pause (hidden, or turned sideways): between two frames.
extern "C" EMSCRIPTEN_KEEPALIVE void bs_pause_run() {
    RequestPause();
}

#else  // the desktop

bool IsBrowser() {
    return false;
}
std::string DefaultDataDirectory() {
    return DefaultDataDir();
}
std::string BundledFontPath() {
    return {};
}
std::string PreferredLanguage() {
    // The order in which the C library itself picks the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}
void SetPageLanguage(const std::string&) {}
void SetRunPlaying(bool) {}
void AskToKeepStorage() {}
void Vibrate(int) {}
void PersistFiles() {}
void SendAnalyticsLine(const std::string&) {}
bool PagePay(float, const std::string&, const std::string&, const std::string&) {
    return false;
}

#endif

void SetPauseRequestHandler(std::function<void()> handler) {
    g_pauseRequest = std::move(handler);
}

void RequestPause() {
    if (g_pauseRequest) g_pauseRequest();
}

int persistStarted() {
    return g_persistStarted;
}
int persistFinished() {
    return g_persistFinished;
}

}  // namespace engine::platform
