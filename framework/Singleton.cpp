// Bookkeeping of the plain singletons for test isolation.
#include "framework/Singleton.h"

namespace singleton_detail {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace singleton_detail

void ResetSingletonsForTests() {
    auto& r = singleton_detail::Resets();
    // Newest first: later singletons may refer to earlier ones while they go.
    while (!r.empty()) {
        auto f = std::move(r.back());
        r.pop_back();
        f();
    }
}
