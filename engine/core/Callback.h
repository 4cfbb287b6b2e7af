// Callback: a copyable void() callable that keeps a small capture (up to kInlineSize bytes) in
// place instead of on the heap, for callbacks made on the step's hot path, such as the
// completion of a block's squeeze after every hit. Larger callables are kept on the heap, as
// std::function keeps them.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

class Callback {
public:
    static constexpr size_t kInlineSize = 48;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                std::is_invocable_r_v<void, std::decay_t<F>&>>>
    Callback(F&& f) {
        using Fn = std::decay_t<F>;
        // An empty std::function or a null function pointer makes an empty Callback.
        if constexpr (std::is_constructible_v<bool, const Fn&>)
            if (!static_cast<bool>(f)) return;
        if constexpr (Fits<Fn>()) {
            new (storage_) Fn(std::forward<F>(f));
            ops_ = &kInlineOps<Fn>;
        } else {
            new (storage_) Fn*(new Fn(std::forward<F>(f)));
            ops_ = &kHeapOps<Fn>;
        }
    }
    Callback(const Callback& other) : ops_(other.ops_) {
        if (ops_) ops_->copy(storage_, other.storage_);
    }
    Callback(Callback&& other) noexcept : ops_(other.ops_) {
        if (ops_) ops_->move(storage_, other.storage_);
        other.Reset();
    }
    Callback& operator=(const Callback& other) {
        if (this != &other) {
            Callback copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            Reset();
            ops_ = other.ops_;
            if (ops_) ops_->move(storage_, other.storage_);
            other.Reset();
        }
        return *this;
    }
    ~Callback() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    void operator()() const {
        if (ops_) ops_->call(const_cast<unsigned char*>(storage_));
    }

private:
    struct Ops {
        void (*call)(void* self);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from);  ///< leaves `from` ready to be destroyed
        void (*destroy)(void* self);
    };
    template <class Fn>
    static constexpr bool Fits() {
        return sizeof(Fn) <= kInlineSize && alignof(Fn) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<Fn>;
    }
    template <class Fn>
    static constexpr Ops kInlineOps = {
        [](void* self) { (*static_cast<Fn*>(self))(); },
        [](void* to, const void* from) { new (to) Fn(*static_cast<const Fn*>(from)); },
        [](void* to, void* from) { new (to) Fn(std::move(*static_cast<Fn*>(from))); },
        [](void* self) { static_cast<Fn*>(self)->~Fn(); },
    };
    template <class Fn>
    static constexpr Ops kHeapOps = {
        [](void* self) { (**static_cast<Fn**>(self))(); },
        [](void* to, const void* from) { new (to) Fn*(new Fn(**static_cast<Fn* const*>(from))); },
        [](void* to, void* from) {
            new (to) Fn*(*static_cast<Fn**>(from));
            *static_cast<Fn**>(from) = nullptr;
        },
        [](void* self) { delete *static_cast<Fn**>(self); },
    };
    void Reset() {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[kInlineSize];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
