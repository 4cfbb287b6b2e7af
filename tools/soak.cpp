// soak: plays the game headless for a while, in this one process, with random taps, drags,
// keys and purchase results over every screen, and checks that memory stays flat. Each run
// is the whole app (start-up, scene, store) driven by a random input script through the real
// input path; a run that quits (the quit popup) or reaches its length makes way for the next
// on the same data folder, so progress, purchases and the store carry over. The first run
// tours every panel, opening each in turn amid the random input (so a slow machine too has
// been over every screen, and the caches are warm before memory is judged). Each run has a
// local time host on a day of its own (so the daily sign-in comes up again). Frames are drawn
// now and then, so that the renderer takes part.
//
//   soak [--wall SECONDS] [--seed N] [--run-seconds T] [--keep]
//
// Besides the script's own kinds it uses {"at": t, "tapAny": n}: a tap on the centre of one
// of the widgets that a press would reach right then, picked by n. Exit code 0 when every run
// ended normally, the live heap after each run of the second half stayed within kHeapSlack of
// the most left after one in the first half, and every panel was seen; otherwise 1, with the reason
// and the seed of the run. Sanitizer reports end the process on their own.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define BALLSTREAM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BALLSTREAM_ASAN 1
#endif
#endif
#ifdef BALLSTREAM_ASAN
// From the sanitizer runtime (its header does not come with every compiler's packages).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/app/App.h"
#include "engine/app/InputScript.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"
#include "framework/Singleton.h"
#include "framework/ui/QUISingleton.h"
#include "ui/InGameUICtr.h"
#include "ui/PauseUICtr.h"
#include "ui/QuitUICtr.h"
#include "ui/RestarUICtr.h"
#include "ui/SettlementUICtr.h"
#include "ui/ShopUICtr.h"
#include "ui/SignInUICtr.h"
#include "ui/SkinUICtr.h"
#include "ui/StartUICtr.h"
#include "ui/UpgradeUICtr.h"
#include "ui/UsingUICtr.h"

namespace fs = std::filesystem;
using engine::Vector2;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kDrawEvery = 30;                  ///< frames between two drawn frames
constexpr size_t kHeapSlack = size_t{3} << 20;  ///< growth allowed after the warm-up
/// The tour of the first run: every panel opened in turn (popups over the start menu), with
/// the random input going on, every kTourStep seconds of play.
constexpr double kTourStep = 3.0;
using Opener = void (*)(QUISingleton*);
template <class T>
void OpenOverMenu(QUISingleton* ui) {
    ui->OpenPanel<StartUICtr>(ePanelType::Window);
    ui->OpenPanel<T>(ePanelType::Popup);
}
const Opener kTour[] = {
    [](QUISingleton* ui) { ui->OpenPanel<StartUICtr>(ePanelType::Window); },
    [](QUISingleton* ui) { ui->OpenPanel<SkinUICtr>(ePanelType::Window); },
    [](QUISingleton* ui) { ui->OpenPanel<UpgradeUICtr>(ePanelType::Window); },
    [](QUISingleton* ui) { ui->OpenPanel<SettlementUICtr>(ePanelType::Window); },
    OpenOverMenu<ShopUICtr>,
    OpenOverMenu<SignInUICtr>,
    OpenOverMenu<UsingUICtr>,
    [](QUISingleton* ui) { ui->OpenPanel<InGameUICtr>(ePanelType::Window); },
    [](QUISingleton* ui) { ui->OpenPanel<PauseUICtr>(ePanelType::Popup); },
    [](QUISingleton* ui) { ui->OpenPanel<RestarUICtr>(ePanelType::Popup); },
    OpenOverMenu<QuitUICtr>,  // last: a tap on its button may end the run
};
const char* const kPanels[] = {"StartUICtr", "InGameUICtr",     "PauseUICtr", "RestarUICtr",
                               "SkinUICtr",  "SettlementUICtr", "ShopUICtr",  "UpgradeUICtr",
                               "QuitUICtr",  "SignInUICtr",     "UsingUICtr"};
const char* const kProducts[] = {"gold_300",    "gold_1500",        "gold_7000",
                                 "gold_20000",  "attribute_double", "Resurrection_life",
                                 "gold_double", "not_a_product"};

/// Bytes the program holds on the heap right now (the sanitizer's count under ASan, where
/// freed memory waits in quarantine and the system's figures would not tell).
size_t LiveHeap() {
#ifdef BALLSTREAM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

/// The window point at the centre of `go`'s rect.
Vector2 Centre(engine::GameObject* go) {
    const engine::Transform& t = go->transform();
    Vector2 local{};
    if (t.isRect()) {
        float x, y, w, h;
        t.LocalRect(x, y, w, h);
        local = {x + w * 0.5f, y + h * 0.5f};
    }
    return engine::CameraView::Current().WorldToScreen(t.TransformPoint(local));
}

/// The centres of the widgets that a press would reach now: active, interactable and not
/// covered by anything drawn above them.
std::vector<Vector2> TappableCentres() {
    std::vector<Vector2> out;
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    if (!rt) return out;
    engine::Scene& scene = rt->scene();
    engine::Canvas::UpdateAllLayouts(scene);
    for (engine::Canvas* canvas : engine::Canvas::RootCanvasesInOrder(scene)) {
        for (engine::Selectable* s :
             canvas->gameObject()->GetComponentsInChildren<engine::Selectable>()) {
            if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
            const Vector2 px = Centre(s->gameObject());
            if (px.x < 0 || px.y < 0 || px.x >= kWidth || px.y >= kHeight) continue;
            // Only where a press would reach this widget (nothing drawn above it there).
            if (engine::UIEventSystem::SelectableAt(scene, px) == s) out.push_back(px);
        }
    }
    return out;
}

void RegisterTapAny() {
    engine::InputScript::RegisterKind(
        "tapAny",
        [](const nlohmann::json& v, std::string& error) {
            if (v.is_number_unsigned()) return true;
            error = "expected a number that picks the widget";
            return false;
        },
        [](const nlohmann::json& v, engine::InputScript::Context& ctx, std::string&) {
            const std::vector<Vector2> centres = TappableCentres();
            if (centres.empty()) return true;  // nothing to tap this frame
            const Vector2 at = centres[v.get<uint64_t>() % centres.size()];
            engine::Input::InjectPointerDown(at);
            ctx.later->push_back([at] { engine::Input::InjectPointerUp(at); });
            return true;
        });
}

/// How a run's input is made up.
enum class Style {
    Idler,     ///< a run started for it (--autostart) and no input for 90 s, so that it
               ///< fails and brings the revive and settlement screens; then taps on widgets
               ///< (it comes first, so that a slow machine sees those screens too)
    Wanderer,  ///< everything: taps anywhere and on widgets, drags, keys, purchase results
    Player,    ///< plays on: aims most of the time, taps widgets, never the back key
};

/// A script of `seconds` of random input in `style`: taps on widgets and anywhere, drags and
/// held fingers (aiming), the back (unless not `backKey`) and test keys, purchase results
/// (known keys and not).
std::string RandomScript(uint64_t seed, double seconds, Style style, bool backKey) {
    std::mt19937_64 rng(seed);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    auto point = [&](double yMin) {
        std::ostringstream p;
        p << "[" << static_cast<int>(real(0, kWidth)) << ", "
          << static_cast<int>(real(yMin, kHeight)) << "]";
        return p.str();
    };
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(3);
    for (double t = style == Style::Idler ? 90.0 : 0.3; t < seconds;
         t += style == Style::Idler ? real(2.0, 6.0) : real(0.05, 0.6)) {
        double pick = real(0, 1);
        if (style == Style::Player) pick = pick < 0.25 ? 0.0 : pick < 0.95 ? 0.7 : 0.97;
        if (style == Style::Idler) pick = 0.0;
        if (pick < 0.45) {
            out << "{\"at\": " << t << ", \"tapAny\": " << rng() % 1000000 << "}\n";
        } else if (pick < 0.6) {
            out << "{\"at\": " << t << ", \"down\": " << point(0) << "}\n";
            out << "{\"at\": " << t + 0.05 << ", \"up\": " << point(0) << "}\n";
        } else if (pick < 0.85) {
            // A finger held and moved over the field, as when aiming.
            const double hold = real(0.2, 2.5);
            out << "{\"at\": " << t << ", \"down\": " << point(kHeight * 0.3) << "}\n";
            for (double m = 0.1; m < hold; m += 0.1)
                out << "{\"at\": " << t + m << ", \"move\": " << point(kHeight * 0.2) << "}\n";
            out << "{\"at\": " << t + hold << ", \"up\": " << point(kHeight * 0.2) << "}\n";
            t += hold;
        } else if (pick < 0.93) {
            if (backKey) out << "{\"at\": " << t << ", \"key\": \"back\"}\n";
        } else if (pick < 0.96) {
            out << "{\"at\": " << t << ", \"key\": \"T\"}\n";
        } else {
            out << "{\"at\": " << t << ", \"host\": \""
                << kProducts[rng() % (sizeof kProducts / sizeof *kProducts)] << "\"}\n";
        }
    }
    return out.str();
}

/// The local time host (tools/timeserver, beside this program) for one run, on a day of its
/// own: every run is a new day, so the daily sign-in and its reward display come up again.
class TimeHost {
public:
    TimeHost(const fs::path& dir, int day) {
        const fs::path server = fs::read_symlink("/proc/self/exe").parent_path() / "timeserver";
        const fs::path portFile = dir / "time-port";
        fs::remove(portFile);
        std::time_t when = 1767261600 + static_cast<std::time_t>(day) * 86400;  // 2026-01-01
        std::tm tm{};
        gmtime_r(&when, &tm);
        char fixed[32];
        std::strftime(fixed, sizeof fixed, "%Y-%m-%d %H:%M:%S", &tm);
        if (!fs::exists(server)) return;
        pid_ = fork();
        if (pid_ == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            execl(server.c_str(), server.c_str(), "--fixed", fixed, "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            std::ifstream in(portFile);
            int port = 0;
            if (in >> port && port > 0) {
                url_ = "http://127.0.0.1:" + std::to_string(port);
                break;
            }
            usleep(20000);
        }
    }
    ~TimeHost() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    TimeHost(const TimeHost&) = delete;
    TimeHost& operator=(const TimeHost&) = delete;
    /// "http://127.0.0.1:PORT", or "" when the host did not start (the run has no time).
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

struct RunResult {
    bool ok = true;
    std::string error;
    double gameSeconds = 0;
    size_t peakHeap = 0;
};

RunResult RunOnce(const fs::path& dataDir, const fs::path& scriptPath, uint64_t seed,
                  double seconds, bool autostart, bool tour, const std::string& timeUrl,
                  double wallEnd, std::set<std::string>& seen) {
    engine::AppSettings settings;
    settings.headless = true;
    settings.seed = seed;
    settings.dataDir = dataDir.string();
    settings.scriptPath = scriptPath.string();
    settings.seconds = seconds;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.host = "confirm";
    settings.autostart = autostart;
    settings.timeUrl = timeUrl;
    RunResult r;
    {
        engine::App app(settings);
        if (app.Start()) {
            auto* render = app.runtime().GetModule<engine::RenderModule>();
            size_t toured = 0;
            for (int64_t frame = 0; app.RunFrame(); ++frame) {
                const double played = app.runtime().time().unscaledTime;
                QUISingleton* ui = QUISingleton::Instance();
                if (tour && toured < sizeof kTour / sizeof *kTour && ui->isLoadFinish &&
                    played >= kTourStep * static_cast<double>(toured + 1)) {
                    kTour[toured++](ui);
                    render->Draw(app.runtime());
                }
                if (frame % kDrawEvery == 0) {
                    render->Draw(app.runtime());
                    r.peakHeap = std::max(r.peakHeap, LiveHeap());
                }
                seen.insert(ui->WindowName());
                for (const std::string& p : ui->PopupNames()) seen.insert(p);
                if (Now() > wallEnd) break;
            }
            r.gameSeconds = app.runtime().time().unscaledTime;
        }
        if (app.Finish() != 0) {
            r.ok = false;
            r.error = app.error();
        }
    }
    // The process-long singletons go with the game, as when the process ends.
    ResetSingletonsForTests();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, in CI logs too
    double wall = 150;
    double runSeconds = 240;
    uint64_t seed = static_cast<uint64_t>(std::time(nullptr));
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--wall" && i + 1 < argc)
            wall = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--run-seconds" && i + 1 < argc)
            runSeconds = std::atof(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr,
                         "usage: soak [--wall SECONDS] [--seed N] [--run-seconds T] [--keep]\n");
            return 2;
        }
    }
    const fs::path dir = fs::temp_directory_path() / ("ballstream-soak-" + std::to_string(seed));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::printf("soak: seed %llu, %.0f s, runs of up to %.0f s of play, in %s\n",
                static_cast<unsigned long long>(seed), wall, runSeconds, dir.c_str());
    RegisterTapAny();

    std::set<std::string> seen;
    size_t baseline = 0;
    int failures = 0;
    double played = 0;
    const double wallStart = Now();
    const double wallEnd = wallStart + wall;
    int run = 0;
    for (; Now() < wallEnd; ++run) {
        const uint64_t runSeed = seed * 1000003u + static_cast<uint64_t>(run);
        const fs::path script = dir / ("run" + std::to_string(run) + ".jsonl");
        // The first run tours every panel amid wandering input; then the styles take turns.
        const bool tour = run == 0;
        const Style style = tour ? Style::Wanderer : static_cast<Style>((run - 1) % 3);
        const double length =
            tour ? kTourStep * static_cast<double>(sizeof kTour / sizeof *kTour + 1) : runSeconds;
        std::ofstream(script) << RandomScript(runSeed, length, style, !tour);
        TimeHost time(dir, run);
        if (time.url().empty()) std::printf("soak: run %d has no time host\n", run);
        const RunResult r = RunOnce(dir / "data", script, runSeed, length, style == Style::Idler,
                                    tour, time.url(), wallEnd, seen);
        const size_t after = LiveHeap();
        played += r.gameSeconds;
        std::printf(
            "soak: run %d (seed %llu): %.0f s of play, heap %.1f MB at most, %.1f MB after\n", run,
            static_cast<unsigned long long>(runSeed), r.gameSeconds,
            static_cast<double>(r.peakHeap) / 1048576.0, static_cast<double>(after) / 1048576.0);
        if (!r.ok) {
            std::printf("soak: run %d failed: %s (script kept: %s)\n", run, r.error.c_str(),
                        script.c_str());
            keep = true;
            ++failures;
        } else {
            fs::remove(script);
        }
        // The first half warms the caches up (every picture and text seen once); from then
        // on what is left after a run must stay where it was.
        if (Now() < wallStart + wall / 2) {
            baseline = std::max(baseline, after);
        } else if (after > baseline + kHeapSlack) {
            std::printf("soak: the heap left after a run grew by %.1f MB since the first half\n",
                        static_cast<double>(after - baseline) / 1048576.0);
            ++failures;
        }
    }
    std::string missing;
    for (const char* p : kPanels)
        if (!seen.count(p)) missing += std::string(" ") + p;
    std::printf("soak: %d runs, %.0f s of play, %zu of %zu panels seen\n", run, played,
                seen.size() - seen.count(""), sizeof kPanels / sizeof *kPanels);
    if (!missing.empty()) {
        std::printf("soak: never seen:%s\n", missing.c_str());
        ++failures;
    }
    if (!keep) fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
