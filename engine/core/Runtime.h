// Runtime: the scene, the clock, the scheduler and the modules (physics, input, tweens,
// rendering...) of one running game, and the frame that drives them.
//
// Frame order: input (BeginFrame) -> for each fixed step that game time requires: routines
// waiting for the fixed step, FixedUpdate of every active component, then the modules' physics step
// (step and contact callbacks) -> Update (a pending Start first) -> routines and delayed calls that
// are due -> the modules' LateFrame (tweens) -> deferred destruction -> Render.
#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class Runtime;

/// A piece of the runtime that takes part in the frame.
class Module {
public:
    virtual ~Module() = default;
    /// Start of a frame, before any fixed step (input is read here).
    virtual void BeginFrame(Runtime&) {}
    /// One fixed step of `dt` game seconds, after every FixedUpdate.
    virtual void PhysicsStep(Runtime&, float /*dt*/) {}
    /// After Update and the routines (tweens run here).
    virtual void LateFrame(Runtime&) {}
    /// After deferred destruction; draws the frame.
    virtual void Render(Runtime&) {}
};

class Runtime {
public:
    /// Makes this the current runtime (static accessors such as Time read it).
    Runtime();
    /// Destroys the scene (OnDisable/OnDestroy delivered) while the modules still exist,
    /// then the modules.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current() { return *current_; }
    /// Inline: transforms ask it on every move.
    static Runtime* CurrentOrNull() { return current_; }

    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return *scheduler_; }
    TimeState& time() { return time_; }

    /// Takes ownership of a module; modules take part in the frame in the order added.
    template <class M, class... Args>
    M& AddModule(Args&&... args) {
        auto m = std::make_unique<M>(std::forward<Args>(args)...);
        M& ref = *m;
        modules_.push_back(std::move(m));
        return ref;
    }
    /// The first module of class M, or nullptr. Asked for many times a frame (the input
    /// accessors): the answer is kept while the list of modules stays as it is.
    template <class M>
    M* GetModule() const {
        const size_t slot = static_cast<size_t>(TypeSlot<Module, M>());
        if (slot >= moduleCache_.size()) moduleCache_.resize(slot + 1);
        ModuleCacheEntry& entry = moduleCache_[slot];
        if (entry.modules != modules_.size()) {
            entry = {modules_.size(), nullptr};
            for (const auto& m : modules_)
                if (auto* t = dynamic_cast<M*>(m.get())) {
                    entry.module = t;
                    break;
                }
        }
        return static_cast<M*>(entry.module);
    }

    /// Runs one whole frame that lasted `realSeconds` of real time.
    void Frame(double realSeconds);
    /// Runs `frames` frames of `1 / fps` seconds each (tests).
    void Advance(int frames, double fps = 60.0);

    /// Asks the app to end after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Phone vibration: counted here, and passed to the browser's vibration call where there
    /// is one (the desktop has no motor).
    void Vibrate();
    /// How long one vibration lasts where there is a motor.
    static constexpr int kVibrationMs = 40;
    int vibrations() const { return vibrations_; }

private:
    inline static Runtime* current_ = nullptr;  ///< the runtime whose frame runs, or the newest
    Runtime* previous_;
    TimeState time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Module>> modules_;
    struct ModuleCacheEntry {
        size_t modules = static_cast<size_t>(-1);  ///< modules_.size() when it was looked up
        Module* module = nullptr;
    };
    mutable std::vector<ModuleCacheEntry> moduleCache_;  ///< by type slot
    double fixedAccumulator_ = 0.0;
    bool quitRequested_ = false;
    int vibrations_ = 0;
};

/// Shorthands for the current runtime's scene, as game code uses them.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
void Destroy(Object* target, float delay = 0.0f);

}  // namespace engine
