// App: one running game: the runtime with its modules, the preference store, the scene
// file, the input script, and the end-of-run screenshot and state dump.
//
//   App app(settings);
//   if (!app.Start()) return 1;
//   while (app.RunFrame()) {}
//   return app.Finish();
//
// RunFrame runs exactly one frame, so that a browser's animation callback can drive it.
// Headless, the clock is virtual: every frame lasts 1/fps, as fast as the machine goes.
// Windowed, frames last real time, capped at the frame rate.
#pragma once

#include <memory>
#include <string>

#include "engine/app/AppSettings.h"
#include "engine/app/InputDriver.h"
#include "engine/app/InputScript.h"

namespace engine {

class Runtime;
class PrefStore;
class RenderModule;

class App {
public:
    /// The scene file loaded at start.
    static constexpr const char* kMainScene = "Scenes/Main";

    explicit App(AppSettings settings);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The app that is running, or nullptr.
    static App* Current();

    /// Seeds, opens the log file, the data directory and its store, the window (or the
    /// off-screen surface), reads the script and loads the scene. False, with the reason
    /// in error(), when any of them fails.
    bool Start();
    /// Runs one frame. False once the app should end: the time or frame limit was reached,
    /// the window was closed, the game quit, a stop signal came (StopSignal.h), or the script
    /// failed (see error()).
    bool RunFrame();
    /// Writes the screenshot and the state dump that were asked for and returns the exit
    /// code: 0 after a normal end, 1 after a failure.
    int Finish();
    /// Start, RunFrame until the end, Finish; the exit code.
    int Run();
    /// A player that drives the input every frame (the bot), after the script's events of
    /// that frame; the app ends when it has finished. Set before Start.
    void SetDriver(std::unique_ptr<InputDriver> driver) { driver_ = std::move(driver); }

    const AppSettings& settings() const { return settings_; }
    Runtime& runtime() { return *runtime_; }
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& message);
    bool LimitReached() const;
    void RegisterCoreState();

    AppSettings settings_;
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<Runtime> runtime_;
    RenderModule* render_ = nullptr;
    InputScript script_;
    bool hasScript_ = false;
    std::unique_ptr<InputDriver> driver_;
    bool failed_ = false;
    bool started_ = false;
    std::string error_;
    uint64_t lastCounter_ = 0;
};

}  // namespace engine
