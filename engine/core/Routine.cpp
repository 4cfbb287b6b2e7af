// The scheduler of routines and delayed invocations.
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Due times are compared with a small tolerance: frame times are sums of 1/60 and the
// like, and a wait due at 0.1 must end in the frame whose clock reads 0.0999999999.
static constexpr double kDueEpsilon = 1e-7;

// Runs inside the coroutine's own catch, so the bare rethrow below recovers the exception in
// flight and lets its type be matched. Nothing leaves this function: the coroutine goes on to its
// final suspend, done() turns true, and Resume frees the frame as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

uint64_t Scheduler::Start(Component* owner, std::string name, Routine routine) {
    // From here until the entry takes the handle, this function owns the frame, which is why the
    // early return for an inactive owner has to destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("routine " + name + " not started: its object is inactive");
        h.destroy();
        return 0;
    }
    auto& p = h.promise();
    // Both clocks must be set before the first resume, because a wait adds its seconds to them: a
    // routine started at 2.0 that waits 0.5 is due at 2.5.
    p.gameClock = Time::time();
    p.realClock = Time::realtimeSinceStartup();
    // Storing the current frame count as lastFrame keeps this frame's Tick from resuming the
    // routine a second time after the run below.
    auto e = std::make_unique<Entry>(
        Entry{nextId_++, Ref<Component>(owner), owner, std::move(name), h, Time::frameCount()});
    // The reference outlives any growth of entries_ while the body starts other routines, since
    // the vector moves only the pointers and not the entries.
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    Resume(ref);
    return ref.handle ? ref.id : 0;
}

void Scheduler::Resume(Entry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    // A stop asked for by the body itself could not free the frame while it ran. Now it is
    // suspended, so a stopped routine and a finished one end the same way.
    if (e.stopped || e.handle.done()) {
        e.handle.destroy();
        e.handle = nullptr;
        dirty_ = true;
    }
}

void Scheduler::StopEntry(Entry& e) {
    if (!e.handle || e.stopped) return;
    e.stopped = true;
    // A routine that stops itself is still on the stack: its frame goes once it suspends.
    if (!e.running) {
        e.handle.destroy();
        e.handle = nullptr;
    }
    // The emptied entry stays in the list until Compact, so stopping is possible while Tick or a
    // Stop loop walks entries_.
    dirty_ = true;
}

void Scheduler::Stop(const Component* owner, std::string_view name) {
    for (auto& e : entries_)
        if (e->ownerKey == owner && e->name == name) StopEntry(*e);
}

void Scheduler::StopId(uint64_t id) {
    for (auto& e : entries_)
        if (e->id == id) StopEntry(*e);
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e->ownerKey == owner) StopEntry(*e);
}

bool Scheduler::IsRunning(const Component* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        // A routine that has stopped itself keeps its handle until it suspends, so the flag has to
        // be tested as well as the handle.
        return e->handle && !e->stopped && e->ownerKey == owner && e->name == name;
    });
}

size_t Scheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const auto& e) { return e->handle && !e->stopped; }));
}

void Scheduler::Invoke(Component* owner, std::string name, float delay, std::function<void()> fn) {
    invokes_.push_back(std::make_unique<Invocation>(
        Invocation{nextId_++, Ref<Component>(owner), owner, std::move(name), Time::time() + delay,
                   std::move(fn)}));
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view name) {
    // Only marks: Tick may be walking invokes_ at this moment, and Compact removes the marked ones
    // later.
    for (auto& i : invokes_)
        if (i->ownerKey == owner && (name.empty() || i->name == name)) i->cancelled = true;
    dirty_ = true;
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& i) {
        return !i->cancelled && i->ownerKey == owner && (name.empty() || i->name == name);
    });
}

void Scheduler::Tick(double gameTime, double realTime, int64_t frame) {
    // Only what existed when the tick began runs now; routines started during the tick wait
    // for the next frame.
    const size_t count = entries_.size();
    // Walks by index because a resumed body may start routines, and the push_back would invalidate
    // iterators.
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (!e.handle || e.stopped) continue;
        if (!e.owner) {  // owner destroyed
            e.handle.destroy();
            e.handle = nullptr;
            dirty_ = true;
            continue;
        }
        // Holds a routine to one resume per frame here, including one whose body was first run
        // earlier in the same frame.
        if (e.lastFrame >= frame) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                due = true;
                p.gameClock = gameTime;
                p.realClock = realTime;
                break;
            case WaitKind::GameSeconds:
                if (gameTime + kDueEpsilon >= p.due) {
                    due = true;
                    // The routine's clock is set to the due moment, not the frame time. Waiting
                    // 0.02 from 0 at 60 frames a second, it resumes at 0.0333, but its next wait
                    // is due at 0.04 rather than 0.0533.
                    p.gameClock = p.due;
                    p.realClock = realTime;
                }
                break;
            case WaitKind::RealSeconds:
                if (realTime + kDueEpsilon >= p.due) {
                    due = true;
                    p.realClock = p.due;
                    p.gameClock = gameTime;
                }
                break;
            case WaitKind::FixedStep:
                break;  // resumed by TickFixed
        }
        if (!due) continue;
        e.lastFrame = frame;
        Resume(e);
    }

    // Counted after the routines have run, so a zero-delay invocation made by a routine is called
    // in this same tick, while one made by another invocation waits for the next.
    const size_t icount = invokes_.size();
    for (size_t i = 0; i < icount; ++i) {
        Invocation* inv = invokes_[i].get();
        if (inv->cancelled) continue;
        if (!inv->owner) {
            inv->cancelled = true;
            dirty_ = true;
            continue;
        }
        if (gameTime + kDueEpsilon < inv->due) continue;
        inv->cancelled = true;  // before the call, so that it may invoke itself again
        dirty_ = true;
        auto fn = std::move(inv->fn);
        fn();
    }
    // Entries are freed only once both loops are over, when no index or reference into the lists
    // is in use.
    Compact();
}

void Scheduler::TickFixed(double stepEnd, double realTime) {
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (!e.handle || e.stopped) continue;
        if (!e.owner) {
            e.handle.destroy();
            e.handle = nullptr;
            dirty_ = true;
            continue;
        }
        auto& p = e.handle.promise();
        // lastFrame is neither read nor written here, so a routine that waits for the fixed step
        // again is resumed in each of the steps one frame holds.
        if (p.wait != WaitKind::FixedStep) continue;
        // A wait in seconds that follows is measured from the end of the step: with stepEnd 0.04,
        // a wait of 0.1 is due at 0.14.
        p.gameClock = stepEnd;
        p.realClock = realTime;
        Resume(e);
    }
    Compact();
}

void Scheduler::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) { return !e->handle && !e->running; }),
                   entries_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const auto& i) { return i->cancelled; }),
                   invokes_.end());
}

}  // namespace engine
