// UIEvent: a list of listeners on a widget (a button's click, a toggle's change). A copied
// widget starts without listeners: listeners belong to the code that added them.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

    /// Adds a listener after the ones already there.
    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    /// Calls every listener in the order added. Listeners added during the call run next time.
    void Invoke(Args... args) {
        std::vector<Listener> now = listeners_;
        for (auto& fn : now)
            if (fn) fn(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
