// Routines: C++20 coroutines owned by a component, resumed once per frame by the scheduler.
//
//   Routine SendBall() {
//       while (true) { Fire(); co_await WaitForSeconds(0.02f); }
//   }
//   StartRoutine("SendBall", SendBall());
//
// Starting a routine runs its body at once, up to its first wait. A wait of seconds ends at
// the exact moment it was due; the next wait is measured from that moment, not from the
// frame that resumed it. A routine resumes at most once per frame, never outlives its
// owner, and ends when its owner's object is deactivated. A routine that waits for the fixed
// step (WaitForFixedUpdate) resumes at the start of the next fixed step instead, before that
// step's FixedUpdate callbacks: once in every fixed step, however many a frame holds, and
// never while game time stands still.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, FixedStep };

/// The return type of a routine body.
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double due = 0.0;        ///< when the current wait ends (game or real seconds)
        double gameClock = 0.0;  ///< the game moment the routine stands at
        double realClock = 0.0;  ///< the real moment the routine stands at
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_ = nullptr;
};

/// Waits `seconds` of game time (stands still while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::GameSeconds;
        p.due = p.gameClock + seconds;
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::RealSeconds;
        p.due = p.realClock + seconds;
    }
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

/// Waits until the start of the next fixed step (before its FixedUpdate callbacks), so that
/// what the routine does then is part of that step on every frame rate.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedStep; }
    void await_resume() const noexcept {}
};

/// Runs routines and delayed invocations. Owned by the Runtime; components reach it
/// through their StartRoutine/Invoke helpers.
class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Starts `routine` on `owner` under `name` and runs it up to its first wait.
    /// Returns an id, or 0 if the routine ended at once or the owner is inactive.
    uint64_t Start(Component* owner, std::string name, Routine routine);
    /// Stops every routine of `owner` named `name` (safe from inside that routine).
    void Stop(const Component* owner, std::string_view name);
    void StopId(uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(const Component* owner, std::string_view name) const;
    size_t RunningCount() const;

    /// Calls `fn` after `delay` game seconds unless cancelled. Invocations, unlike
    /// routines, go on while the owner's object is inactive; they end with the owner.
    void Invoke(Component* owner, std::string name, float delay, std::function<void()> fn);
    /// Cancels the owner's pending invocations named `name` (all of them if empty).
    void CancelInvoke(const Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    /// Resumes every routine that is due and calls every invocation that is due.
    void Tick(double gameTime, double realTime, int64_t frame);
    /// At the start of a fixed step, whose end is the game moment `stepEnd`: resumes every
    /// routine that waits for the fixed step (routines started during it wait for the next).
    void TickFixed(double stepEnd, double realTime);

private:
    struct Entry {
        uint64_t id;
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        Routine::Handle handle;
        int64_t lastFrame;
        bool running = false;
        bool stopped = false;
    };
    struct Invocation {
        uint64_t id;
        Ref<Component> owner;
        const Component* ownerKey;
        std::string name;
        double due;
        std::function<void()> fn;
        bool cancelled = false;
    };
    void Resume(Entry& e);
    void StopEntry(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Invocation>> invokes_;
    uint64_t nextId_ = 1;
    bool dirty_ = false;
};

}  // namespace engine
