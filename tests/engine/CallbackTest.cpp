// Callback: copies, moves and releases its callable the same way whether the capture is kept
// in place or on the heap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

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

namespace {

/// Whether `p` lies inside the bytes of `cb` itself.
bool Inside(const Callback& cb, const void* p) {
    const auto begin = reinterpret_cast<std::uintptr_t>(&cb);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return at >= begin && at < begin + sizeof(Callback);
}

/// A callable that records where it is when it runs, with `Pad` more bytes of capture.
template <size_t Pad>
struct WhereAmI {
    const void** where;
    std::array<char, Pad> padding{};
    void operator()() const { *where = this; }
};

/// What a block's squeeze completion captures (a reference to the block, the scale to return
/// to and the damage), and where it is when it runs.
struct SqueezeShaped {
    engine::Ref<engine::GameObject> target;
    engine::Vector2 scale;
    int damage = 0;
    const void** where = nullptr;
    void operator()() const { *where = this; }
};

}  // namespace

TEST(CallbackTest, ASmallCallableIsKeptInsideTheCallbackThroughCopiesAndMoves) {
    // In place means no allocation: the callable runs from the Callback's own bytes, also in
    // a copy and after a move.
    const void* where = nullptr;
    Callback small = WhereAmI<8>{&where};
    small();
    EXPECT_TRUE(Inside(small, where));
    Callback copy = small;
    copy();
    EXPECT_TRUE(Inside(copy, where)) << "a copy has its own callable in its own bytes";
    Callback moved = std::move(copy);
    moved();
    EXPECT_TRUE(Inside(moved, where));

    // The squeeze after every hit is made on the step's hot path: it fits.
    Callback squeeze = SqueezeShaped{{}, {1.0f, 1.0f}, 3, &where};
    squeeze();
    EXPECT_TRUE(Inside(squeeze, where));

    // One byte too many for the room: the callable is on the heap, outside the Callback.
    Callback large = WhereAmI<Callback::kInlineSize>{&where};
    large();
    EXPECT_FALSE(Inside(large, where));
    Callback largeCopy = large;
    largeCopy();
    EXPECT_FALSE(Inside(largeCopy, where));
}
