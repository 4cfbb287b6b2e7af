// GameObject: a named node of the scene with a tag, a layer, an active flag, a Transform
// and components. Objects own their children; the Scene owns the roots. An object that
// belongs to no scene is a template (a prefab loaded as a resource) and gets no callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Scene;
class Scheduler;
class CloneMap;

/// An object's tag. It reads as a string; assigning one tells the object's scene, whose cached
/// answers may depend on tags (the camera tagged "MainCamera" is the main camera).
class GameObjectTag {
public:
    explicit GameObjectTag(GameObject* owner) : owner_(owner) {}
    GameObjectTag(const GameObjectTag&) = delete;
    /// Takes the other tag's text; the owner stays.
    GameObjectTag& operator=(const GameObjectTag& other) { return *this = other.value_; }
    GameObjectTag& operator=(std::string value);
    GameObjectTag& operator=(const char* value) { return *this = std::string(value); }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    bool operator==(std::string_view other) const { return value_ == other; }
    bool operator==(const GameObjectTag& other) const { return value_ == other.value_; }

private:
    std::string value_ = "Untagged";
    GameObject* owner_;
};

class GameObject : public Object {
public:
    /// A template object outside any scene. Scene::CreateObject makes live ones.
    explicit GameObject(std::string name = "GameObject");
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    std::string name;
    GameObjectTag tag{this};
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return scene_ == nullptr; }

    bool activeSelf() const { return active_; }
    /// Active itself and every parent active (always false for a template).
    bool activeInHierarchy() const;
    /// Activates or deactivates the object; delivers OnEnable/OnDisable (and a first Awake)
    /// to the components whose effective state changes, and ends the routines of those that
    /// become inactive.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag.str() == t; }
    bool isPendingDestroy() const { return pendingDestroy_; }
    /// Its destruction has begun: callbacks are being delivered to its tree.
    bool isBeingDestroyed() const { return dying_; }

    /// Adds a component. On an active object in a scene it is awoken (and enabled) at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    /// The first component that is a T (derived classes included), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first over this object and its descendants, in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !isTemplate() && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_.children()) {
            const GameObject* go = ch->gameObject();
            if (!includeInactive && !go->activeSelf()) continue;
            if (T* t = go->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parentObject())
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// For each of components(), by the same index, its type bits in the scene's type indexes
    /// (Scene::TypeBit; 0 outside a scene): walks over many objects read these instead of
    /// reaching every component.
    const std::vector<uint64_t>& componentTypeBits() const { return componentTypes_; }

    GameObject* parentObject() const {
        return transform_.parent() ? transform_.parent()->gameObject() : nullptr;
    }
    /// Appends a template object as this template's last child (building prefab trees).
    /// Both must be templates; returns the child, or nullptr (logged) otherwise.
    GameObject* AddTemplateChild(std::unique_ptr<GameObject> child);
    /// A child by name or "a/b" path (inactive children included), or nullptr.
    GameObject* FindChild(std::string_view path) const;

    /// Deep copy of this tree with its components and their configured fields. The copy's
    /// root is named after this one with "(Clone)" appended. The copy lives in `scene` (or is
    /// a template when `scene` is null) and receives no callbacks yet: Scene::Instantiate
    /// activates it.
    std::unique_ptr<GameObject> CloneTree(Scene* scene) const;

private:
    friend class Scene;
    friend class Transform;
    friend class GameObjectTag;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !active_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    void CollectSubtree(std::vector<GameObject*>& out);
    /// Delivers activation or deactivation to the subtree when the effective state differs
    /// from `wasActive`.
    void OnHierarchyActiveMaybeChanged(bool wasActive);
    static void DeliverActivation(GameObject* root);
    static void DeliverDeactivation(GameObject* root);
    /// One object's part of the two above.
    static void ActivateComponents(GameObject* go);
    static void DeactivateComponents(GameObject* go, Scheduler* sched);
    static std::unique_ptr<GameObject> CopyNode(
        const GameObject& src, CloneMap& map,
        std::vector<std::pair<const Component*, Component*>>& comps);
    void SetSceneRecursive(Scene* scene);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<uint64_t> componentTypes_;  ///< see componentTypeBits (kept by the Scene)
    std::vector<std::unique_ptr<GameObject>> ownedChildren_;  ///< ownership; order is in transform_
    Scene* scene_ = nullptr;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool dying_ = false;       ///< its destruction is delivering OnDisable/OnDestroy
    bool persistent_ = false;  ///< survives scene changes
};

/// Maps objects and components of an original tree to their copies, for Remap.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { pairs_.push_back({original, copy}); }
    /// The copy of `original`, or `original` itself when it lies outside the copied tree.
    template <class T>
    T* Map(T* original) const {
        for (const auto& p : pairs_)
            if (p.first == original) return static_cast<T*>(p.second);
        return original;
    }

private:
    std::vector<std::pair<const Object*, Object*>> pairs_;
};

}  // namespace engine
