// The app: start-up of the runtime and its services, the frame function and the end of a run.
#include "engine/app/App.h"

#include <SDL.h>

#include <filesystem>

#include "engine/app/StateDump.h"
#include "engine/app/StopSignal.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputModule.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderModule.h"
#include "engine/res/Resources.h"
#include "engine/res/SceneFile.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Notices.h"

namespace engine {

static App* g_app = nullptr;

namespace {

/// What the player is told when saved progress does not reach the store's file. The key
/// names the notice to the game, which shows it in the player's language.
NoticeText StorageNotice(StorageTrouble trouble) {
    const NoticeText cannotSave{"无法保存进度", "Progress cannot be saved", ""};
    const NoticeText notNow{"暂时无法保存进度", "Progress cannot be saved right now", ""};
    switch (trouble) {
        case StorageTrouble::Damaged:
            return {"存档已损坏", "The saved progress was damaged",
                    "损坏的存档已另存一份，游戏从头开始。\nIt was set aside; the game starts anew.",
                    "storage.damaged"};
        case StorageTrouble::Unreadable:
            return {cannotSave.title, cannotSave.latin,
                    "没有读取存档的权限，本次进度不会保存。\nNo permission to read the save file.",
                    "storage.unreadable"};
        case StorageTrouble::ReadOnly:
            return {cannotSave.title, cannotSave.latin,
                    "存档是只读的，本次进度不会保存。\nThe save file or its folder is read-only.",
                    "storage.readOnly"};
        case StorageTrouble::NotAFile:
            return {cannotSave.title, cannotSave.latin,
                    "存档的位置上是一个链接，本次进度不会保存。\nA link stands where the save file "
                    "belongs.",
                    "storage.notAFile"};
        case StorageTrouble::DiskFull:
            return {notNow.title, notNow.latin,
                    "存储空间已满，进度先留在内存中，有空间后自动保存。\nThe disk is full; it is "
                    "saved once there is room.",
                    "storage.diskFull"};
        case StorageTrouble::WriteFailed:
        case StorageTrouble::None:
            break;
    }
    return {notNow.title, notNow.latin,
            "写入存档失败，进度先留在内存中，稍后自动重试。\nWriting the save file failed; it is "
            "tried again.",
            "storage.writeFailed"};
}

/// Tells the player about storage trouble, once for each kind of it.
void TellStorageTrouble(Runtime& rt, StorageTrouble trouble) {
    if (trouble == StorageTrouble::None) return;
    NoticeModule::Of(rt).Raise("storage-" + std::to_string(static_cast<int>(trouble)),
                               StorageNotice(trouble));
}

}  // namespace

App::App(AppSettings settings) : settings_(std::move(settings)) {}

App::~App() {
    // The scene goes while its modules (and SDL) still exist; templates go before SDL ends.
    if (store_) store_->SetTroubleListener(nullptr);
    Resources::UnloadAll();
    runtime_.reset();
    AudioDevice::Close();
    PlayerPrefs::SetStore(nullptr);
    store_.reset();
    if (g_app == this) g_app = nullptr;
    StateDump::Unregister("timeScale");
    StateDump::Unregister("frame");
    StateDump::Unregister("time");
    StateDump::Unregister("prefs");
    StateDump::Unregister("notices");
}

App* App::Current() {
    return g_app;
}

bool App::Fail(const std::string& message) {
    failed_ = true;
    error_ = message;
    Log::Error(message);
    return false;
}

bool App::Start() {
    g_app = this;
    if (!settings_.logPath.empty() && !Log::AddFile(settings_.logPath))
        return Fail("cannot open the log file " + settings_.logPath);
    if (settings_.seed) {
        Random::Seed(*settings_.seed);
        Guid::Seed(*settings_.seed);
    }

    std::string dataDir =
        settings_.dataDir.empty() ? platform::DefaultDataDirectory() : settings_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir))
        return Fail("cannot use the data directory " + dataDir);
    settings_.dataDir = dataDir;
    store_ = std::make_unique<PrefStore>(dataDir);
    PlayerPrefs::SetStore(store_.get());
    // In the browser the data directory lives in memory: each commit is copied out.
    if (platform::IsBrowser())
        store_->SetCommitListener([] {
            platform::PersistFiles();
            platform::AskToKeepStorage();
        });

    if (!settings_.scriptPath.empty()) {
        std::string why;
        if (!script_.Load(settings_.scriptPath, why)) return Fail("script: " + why);
        hasScript_ = true;
    }

    runtime_ = std::make_unique<Runtime>();
    // Modules take part in the frame in this order: input is read first, physics steps
    // after every FixedUpdate, tweens run after the routines, the frame is drawn last.
    runtime_->AddModule<InputModule>();
    runtime_->AddModule<PhysicsModule>();
    HttpModule::Of(*runtime_);
    TweenModule::Of(*runtime_);
    RenderOptions ro;
    ro.headless = settings_.headless;
    ro.width = settings_.width;
    ro.height = settings_.height;
    ro.fontPath = settings_.fontPath;
    render_ = &runtime_->AddModule<RenderModule>(ro);
    if (!render_->ok())
        return Fail(settings_.headless ? "cannot make the off-screen renderer"
                                       : "cannot open the window");
    // Trouble found when the store was opened is told on the first frame; trouble met later
    // (a disk that fills during play) when it happens.
    TellStorageTrouble(*runtime_, store_->trouble());
    store_->SetTroubleListener([this](StorageTrouble t) { TellStorageTrouble(*runtime_, t); });
    RegisterCoreState();

    std::string why;
    if (!SceneFile::Load(runtime_->scene(), kMainScene, &why)) return Fail("scene: " + why);
    lastCounter_ = SDL_GetPerformanceCounter();
    started_ = true;
    return true;
}

void App::RegisterCoreState() {
    StateDump::Register("timeScale", [this] { return nlohmann::json(runtime_->time().timeScale); });
    StateDump::Register("frame", [this] { return nlohmann::json(runtime_->time().frameCount); });
    StateDump::Register("time", [this] { return nlohmann::json(runtime_->time().unscaledTime); });
    StateDump::Register(
        "prefs", [this] { return store_ ? store_->AllValuesJson() : nlohmann::json::object(); });
    StateDump::Register("notices", [this] { return NoticeModule::Of(*runtime_).State(); });
}

bool App::LimitReached() const {
    const TimeState& t = runtime_->time();
    if (settings_.frames && t.frameCount >= *settings_.frames) return true;
    if (settings_.seconds && t.unscaledTime + 1e-9 >= *settings_.seconds) return true;
    return false;
}

bool App::RunFrame() {
    if (!started_ || failed_) return false;
    if (LimitReached()) return false;
    if (StopSignalled()) return false;
    if (!render_->PumpEvents()) return false;

    if (hasScript_) {
        std::string why;
        // Events due by the moment this frame starts are applied at its input step.
        if (!script_.RunDue(runtime_->time().unscaledTime, why)) return Fail("script: " + why);
    }
    if (driver_) {
        if (driver_->finished()) return false;
        std::string why;
        if (!driver_->BeforeFrame(runtime_->time().unscaledTime, why)) return Fail("bot: " + why);
        if (driver_->finished()) return false;
    }

    double frameSeconds = 1.0 / settings_.fps;
    if (!settings_.headless) {
        // Real time, capped at the frame rate (vsync usually does the waiting). The browser
        // calls each frame from its animation callback and must never be made to wait.
        uint64_t now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - lastCounter_) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
        if (elapsed < frameSeconds && !platform::IsBrowser()) {
            SDL_Delay(static_cast<uint32_t>((frameSeconds - elapsed) * 1000.0));
            now = SDL_GetPerformanceCounter();
            elapsed = static_cast<double>(now - lastCounter_) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
        }
        lastCounter_ = now;
        frameSeconds = elapsed;
    }
    runtime_->Frame(frameSeconds);
    if (runtime_->quitRequested() || StopSignalled()) return false;
    return !LimitReached();
}

int App::Finish() {
    if (driver_) driver_->End();
    if (started_) {
        if (!settings_.screenshotPath.empty() && !render_->SaveScreenshot(settings_.screenshotPath))
            Fail("cannot save the screenshot " + settings_.screenshotPath);
        if (!settings_.dumpStatePath.empty() && !StateDump::Write(settings_.dumpStatePath))
            Fail("cannot write the state dump " + settings_.dumpStatePath);
    }
    return failed_ ? 1 : 0;
}

int App::Run() {
    if (Start())
        while (RunFrame()) {
        }
    return Finish();
}

}  // namespace engine
