// Callback: copies, moves and releases its callable the same way whether the capture is kept
// in place or on the heap.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/core/Callback.h"

using engine::Callback;

namespace {

/// A callable of `Pad` bytes of padding that counts its calls through a shared counter; the
/// counter's use count tells how many copies of the callable are alive.
template <size_t Pad>
Callback Counting(const std::shared_ptr<int>& counter) {
    std::array<char, Pad> padding{};
    return [counter, padding] { *counter += 1 + padding[0]; };
}

template <size_t Pad>
void CopiesMovesAndReleases() {
    auto counter = std::make_shared<int>(0);
    {
        Callback a = Counting<Pad>(counter);
        EXPECT_EQ(counter.use_count(), 2);
        Callback b = a;  // a copy owns its own callable
        EXPECT_EQ(counter.use_count(), 3);
        Callback c = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(counter.use_count(), 3);
        a();  // empty: does nothing
        b();
        c();
        EXPECT_EQ(*counter, 2);
        b = c;  // replaces b's callable with a copy of c's
        EXPECT_EQ(counter.use_count(), 3);
        c = nullptr;
        EXPECT_EQ(counter.use_count(), 2);
        b();
        EXPECT_EQ(*counter, 3);
    }
    EXPECT_EQ(counter.use_count(), 1);
}

}  // namespace

TEST(CallbackTest, SmallCaptureInPlaceAndLargeOnTheHeapBehaveAlike) {
    {
        SCOPED_TRACE("in place");
        CopiesMovesAndReleases<8>();
    }
    {
        SCOPED_TRACE("on the heap");
        CopiesMovesAndReleases<Callback::kInlineSize>();
    }
}

TEST(CallbackTest, AnEmptyFunctionOrNullPointerMakesAnEmptyCallback) {
    Callback fromFunction = std::function<void()>{};
    void (*none)() = nullptr;
    Callback fromPointer = none;
    EXPECT_FALSE(fromFunction);
    EXPECT_FALSE(fromPointer);
    fromFunction();  // does nothing rather than throw
    int calls = 0;
    Callback set = std::function<void()>([&calls] { ++calls; });
    ASSERT_TRUE(set);
    set();
    EXPECT_EQ(calls, 1);
}
