// Component: behaviour attached to a GameObject, with the runtime's callbacks.
//
// Callback rules:
//  - Awake runs once, when the component's object is first active in the scene (at once
//    when it is added to an active object). OnEnable follows it, and runs again every time
//    the component becomes active and enabled; OnDisable is its mirror.
//  - A pending Start runs before the component's first FixedUpdate, first Update and first
//    contact, whichever comes first.
//  - Inactive objects and disabled components get no Update, FixedUpdate or contacts.
//  - Deactivating the object ends the routines that run on the component; destroying it
//    ends its routines and its pending invocations.
//  - Template objects (prefabs loaded as resources) get no callbacks at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class ConfigFields;
class CloneMap;
class Collider;

/// Which of the per-frame and contact callbacks a component's class overrides. The scene calls
/// Update and FixedUpdate, and the physics delivers contacts, only to components that have them
/// (BS_COMPONENT works this out; a class without it counts as having them all).
struct OverriddenCallbacks {
    bool update = true;
    bool fixedUpdate = true;
    bool collisionEnter = true;
    bool triggerEnter = true;
};

/// What a collision callback receives about the other side.
struct Collision {
    GameObject* gameObject = nullptr;  ///< the other object
    Collider* collider = nullptr;      ///< the other object's collider
    struct {
        float x = 0, y = 0;
    } point, normal;  ///< first contact point and its normal (world)
};

class Component : public Object {
public:
    Component() = default;
    /// A copy keeps the configured fields of the derived class (its copy constructor) and
    /// the enabled flag; it is attached to no object and has no runtime state.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the scene.
    bool isActiveAndEnabled() const;

    /// A new component of the same class with the same configured fields.
    virtual std::unique_ptr<Component> Clone() const = 0;
    /// The registered type name ("BallCtr", "Image").
    virtual const char* TypeName() const = 0;
    /// Which of Update and FixedUpdate the class overrides.
    virtual OverriddenCallbacks Overrides() const { return {}; }
    /// Reads configured fields from a prefab or scene file. Throws ConfigError on a field
    /// of the wrong type; unknown fields are reported by the loader.
    virtual void Configure(const ConfigFields& fields);
    /// After a tree was copied: turn references into the original tree into references into
    /// the copy.
    virtual void Remap(const CloneMap& map);

    // --- callbacks -------------------------------------------------------------------
    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    /// A non-trigger contact began with another collider.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    /// Another collider entered this object's trigger, or this one entered another's.
    virtual void OnTriggerEnter(Collider* /*other*/) {}

    // --- routines and delayed calls -------------------------------------------------
    /// Starts a routine named `name`; its body runs at once up to its first wait.
    uint64_t StartRoutine(std::string name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;
    /// Calls `fn` after `delay` seconds of game time, under `name` for cancelling.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    /// Cancels pending invocations named `name`, or all of them when `name` is empty.
    void CancelInvoke(std::string_view name = {});
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;

    // --- runtime bookkeeping (used by GameObject and Scene) ----------------------------
    bool awoken() const { return awoken_; }
    /// Whether Start has run (or is no longer due).
    bool started() const { return started_; }
    /// When the scene took it in: the order of its passes.
    uint64_t passOrder() const { return passOrder_; }
    /// Runs Start if it is still pending and the component is active and enabled.
    void EnsureStarted();

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    /// The scene's type indexes it is in, one bit each (Scene::Is). Beside the enabled flag:
    /// walks over many components read both.
    uint64_t typeMask_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;   ///< OnEnable ran and OnDisable has not yet
    bool destroyDelivered_ = false;  ///< OnDestroy ran (or is no longer due)
    int registryIndex_ = -1;
    // The scene's passes (Scene::RefreshPasses).
    uint64_t passOrder_ = 0;  ///< when the scene took it in: the order of its passes
    OverriddenCallbacks overrides_;
    bool inFixedPass_ = false;
    bool inUpdatePass_ = false;
};

/// Declares Clone, TypeName and Overrides for a component class. Put it first in the class
/// body. A subclass that leaves it out is taken to override both per-frame callbacks.
#define BS_COMPONENT(Type)                                                               \
public:                                                                                  \
    std::unique_ptr<::engine::Component> Clone() const override {                        \
        return std::make_unique<Type>(*this);                                            \
    }                                                                                    \
    const char* TypeName() const override {                                              \
        return #Type;                                                                    \
    }                                                                                    \
    static constexpr const char* StaticTypeName() {                                      \
        return #Type;                                                                    \
    }                                                                                    \
    ::engine::OverriddenCallbacks Overrides() const override {                           \
        using BaseCallback = void (::engine::Component::*)();                            \
        using BaseCollision = void (::engine::Component::*)(const ::engine::Collision&); \
        using BaseTrigger = void (::engine::Component::*)(::engine::Collider*);          \
        if (typeid(*this) != typeid(Type)) return {};                                    \
        return {!std::is_same_v<decltype(&Type::Update), BaseCallback>,                  \
                !std::is_same_v<decltype(&Type::FixedUpdate), BaseCallback>,             \
                !std::is_same_v<decltype(&Type::OnCollisionEnter), BaseCollision>,       \
                !std::is_same_v<decltype(&Type::OnTriggerEnter), BaseTrigger>};          \
    }                                                                                    \
                                                                                         \
private:

}  // namespace engine

#include "engine/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
