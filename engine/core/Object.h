// Base of everything the runtime can destroy, and Ref<T>, a reference that turns empty
// once its target has been destroyed (the runtime's "destroyed objects compare as null").
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Object {
public:
    Object();
    Object(const Object&);             ///< a copy is a new object with its own life
    Object& operator=(const Object&);  ///< keeps this object's own life
    virtual ~Object();

    /// A process-unique id, never reused.
    uint64_t InstanceId() const { return id_; }
    /// True until the runtime has actually destroyed this object.
    bool IsAlive() const { return static_cast<bool>(life_); }
    std::weak_ptr<const char> LifeToken() const { return life_; }

protected:
    /// Ends this object's life: every Ref to it turns empty. Called by the runtime.
    void EndLife() { life_.reset(); }

private:
    uint64_t id_;
    std::shared_ptr<const char> life_;
};

/// A non-owning reference to a runtime object that becomes empty when the object is
/// destroyed. Comparing and testing never touch a destroyed target.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = p->LifeToken();
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    /// The target, or nullptr when it was never set or has been destroyed.
    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> token_;
};

}  // namespace engine
