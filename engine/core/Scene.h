// Scene: the live objects, their per-frame callbacks, lookups, instantiation and
// destruction deferred to the end of the frame.
//
// The fixed-step and frame passes walk lists of the components that take part in them (active
// and enabled, and overriding FixedUpdate or Update, or still waiting for Start), not every
// component: a frame costs nothing per inactive or idle object. The lists follow every change
// of activation, enabling, Start and destruction as it happens, also from inside callbacks, and
// keep the order in which components joined the scene, so a pass calls them as a walk over all
// components would: a component activated during a pass is called in it if it comes later in
// that order, one that joined the scene during the pass waits for the next.
//
// Lookups by type walk an index of the components of that type, not the scene: the first
// lookup of a type builds its index, which the scene then keeps up as components join and
// leave. A component of the scene carries one bit per indexed type it is, so that a type test
// (Is<T>) costs no dynamic_cast. Each index has a version that changes whenever one of its
// components joins, leaves or may have changed whether it is live (activation, enabling,
// destruction under way), its tag or its place in the hierarchy: a cached answer about a type
// (the main camera, the root canvases) holds as long as the version it was made at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new active, empty object under `parent` (or at the root).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Copies `original` (a template or a live object) into this scene under `parent`,
    /// keeping the original's local position, rotation and scale relative to the new
    /// parent, then delivers Awake/OnEnable to the active part of the copy.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    /// Takes a tree built outside any scene (a loaded scene file) into this scene.
    GameObject* Adopt(std::unique_ptr<GameObject> tree, Transform* parent = nullptr);

    /// Marks an object (with its subtree) or a component for destruction at the end of
    /// the frame, or after `delay` seconds of game time.
    void Destroy(Object* target, float delay = 0.0f);
    /// Destroys at once. From a callback of another destruction (an OnDisable or OnDestroy),
    /// it runs as soon as that destruction is over; an object that is already going with
    /// its dying tree is left to it.
    void DestroyImmediate(GameObject* go);
    /// Destroys every root object that is not marked to survive scene changes (the
    /// runtime's "load another scene").
    void UnloadNonPersistent();
    /// Destroys every object now, persistent ones included (the runtime's shutdown).
    void DestroyAll();
    /// Marks a root object (and so its tree) to survive scene changes.
    void DontDestroyOnLoad(GameObject* go);
    bool IsPersistent(const GameObject* go) const;

    const std::vector<Transform*>& roots() const { return roots_; }

    // --- lookups (active objects only unless said otherwise) --------------------------
    /// The first active object named `name`, depth-first over the roots in order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    /// Components of type T on active objects, in the order the components were added.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const TypeEntry& e : IndexOf<T>().entries)
            if (e.component && (includeInactive || IsLive(e.component)))
                return static_cast<T*>(e.component);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const TypeEntry& e : IndexOf<T>().entries)
            if (e.component && (includeInactive || IsLive(e.component)))
                out.push_back(static_cast<T*>(e.component));
        return out;
    }
    /// Calls `fn(T*)` for every component of type T on an active object (every one with
    /// `includeInactive`), in the order they were added, without making a list. Components of
    /// the type that join meanwhile are visited too, ones that leave are not.
    template <class T, class Fn>
    void ForEachOfType(Fn&& fn, bool includeInactive = false) const {
        const TypeIndex& index = IndexOf<T>();
        for (size_t i = 0; i < index.entries.size(); ++i)
            if (Component* c = index.entries[i].component; c && (includeInactive || IsLive(c)))
                fn(static_cast<T*>(c));
    }
    /// True when `c` is a T (derived classes included): one bit for a component of this scene.
    template <class T>
    bool Is(const Component* c) const {
        const TypeIndex& index = IndexOf<T>();
        if (index.bit && c->registryIndex_ >= 0 && c->gameObject_ && c->gameObject_->scene_ == this)
            return (c->typeMask_ & index.bit) != 0;
        return dynamic_cast<const T*>(c) != nullptr;
    }
    /// T's bit in the type bits of this scene's components (GameObject::componentTypeBits; 0
    /// for a type past the 64th: use Is<T> then), for walks that test many components.
    template <class T>
    uint64_t TypeBit() const {
        return IndexOf<T>().bit;
    }
    /// Changes whenever a component of type T joins or leaves, or may have changed whether it
    /// is live, its tag or its place in the hierarchy (see the top of this file).
    template <class T>
    uint64_t TypeVersion() const {
        const TypeIndex& index = IndexOf<T>();
        return index.bit ? index.version : untypedVersion_;
    }
    /// A process-unique number of this scene: caches keyed on a scene use it, since another
    /// scene may later be made at the same address.
    uint64_t serial() const { return serial_; }
    /// Tells the type indexes that `go`'s components (with `subtree`, those below it too) may
    /// have changed what their versions stand for (a new tag, a new place in the hierarchy).
    void Touch(GameObject* go, bool subtree);
    size_t objectCount() const { return objectCount_; }

    // --- frame steps, called by the Runtime -----------------------------------------
    void RunFixedUpdate();
    void RunUpdate();
    /// Destroys what was marked (and what is due by `gameTime`).
    void FlushDestroyed(double gameTime);

    // --- bookkeeping used by GameObject ---------------------------------------------
    void Register(Component* c);
    void Unregister(Component* c);
    void ObjectAdded() { ++objectCount_; }
    void ObjectRemoved() { --objectCount_; }
    /// Puts `c` into or takes it out of the passes' lists by its state now (after a change of
    /// its enabled flag or its Start).
    void RefreshPasses(Component* c);
    /// The same for every component of `root`'s subtree (after a change of activation).
    void RefreshPasses(GameObject* root);
    /// Components in the fixed-step and the frame pass's lists (for tests).
    size_t fixedPassSize() const { return fixedPass_.entries.size() - fixedPass_.holes; }
    size_t updatePassSize() const { return updatePass_.entries.size() - updatePass_.holes; }

private:
    friend class GameObject;
    friend class Transform;
    static bool IsLive(const Component* c);
    void DestroyNow(GameObject* go);
    void DestroyTree(GameObject* go);
    void DestroyComponentNow(Component* c);
    /// Runs the destructions that callbacks asked for while another one was under way.
    void RunDestroyAfter();
    std::unique_ptr<GameObject> TakeRoot(GameObject* go);
    void AddRoot(std::unique_ptr<GameObject> go);

    std::vector<std::unique_ptr<GameObject>> ownedRoots_;
    std::vector<Transform*> roots_;
    std::vector<Component*> components_;  ///< every component of the scene, in add order
    bool componentsDirty_ = false;

    /// The members of one pass, sorted by Component::passOrder_. A member that leaves is a
    /// hole (null) until the next pass compacts the list, so a running pass never shifts.
    struct PassList {
        struct Entry {
            uint64_t order;
            Component* component;  ///< null: a hole
        };
        /// Where a running pass is. A pass run from inside another one (a callback that steps
        /// the scene) has its own; an entry inserted at or before any of them moves it on.
        struct Cursor {
            ptrdiff_t at;
            Cursor* outer;  ///< the pass this one runs inside, or null
        };
        std::vector<Entry> entries;
        size_t holes = 0;
        Cursor* cursors = nullptr;  ///< the innermost running pass, or null when none runs
    };
    /// The components of one type, in the order they joined (Component::passOrder_). A
    /// component that leaves is a hole (null) until FlushDestroyed compacts the list.
    using TypeEntry = PassList::Entry;
    struct TypeIndex {
        bool (*matches)(const Component*) = nullptr;
        std::vector<TypeEntry> entries;
        size_t holes = 0;
        uint64_t bit = 0;  ///< the type's bit in Component::typeMask_; 0 past the 64th type
        uint64_t version = 1;
    };
    template <class T>
    const TypeIndex& IndexOf() const {
        const size_t slot = static_cast<size_t>(TypeSlot<Scene, T>());
        if (slot < typeIndexes_.size() && typeIndexes_[slot]) return *typeIndexes_[slot];
        return BuildTypeIndex(
            slot, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    }
    const TypeIndex& BuildTypeIndex(size_t slot, bool (*matches)(const Component*)) const;
    /// Puts a component that joins the scene into the indexes of its types, takes one that
    /// leaves out of them.
    void IndexJoin(Component* c);
    void IndexLeave(Component* c);
    /// Copies `c`'s type bits to its object's componentTypeBits.
    static void CopyTypeBits(const Component* c);
    /// A new version for every index `c` is in.
    void TouchIndexes(const Component* c);
    void CompactTypeIndexes();
    static void JoinPass(PassList& list, Component* c);
    static void LeavePass(PassList& list, Component* c);
    void RunPass(PassList& list, void (Component::*callback)());
    PassList fixedPass_;
    PassList updatePass_;
    uint64_t nextPassOrder_ = 1;
    struct Pending {
        Ref<Object> target;
        Object* key;
        double due;
    };
    std::vector<Pending> pending_;
    size_t objectCount_ = 0;
    int destroying_ = 0;                     ///< destructions under way (callbacks running)
    std::vector<Ref<Object>> destroyAfter_;  ///< asked for meanwhile, run when they end
    /// By type slot; null for types never looked up in this scene.
    mutable std::vector<std::unique_ptr<TypeIndex>> typeIndexes_;
    mutable bool typeIndexHoles_ = false;
    /// The version of every type past the 64th: changes with any touch.
    uint64_t untypedVersion_ = 1;
    const uint64_t serial_;
};

/// An answer about the components of type T (the main camera, the root canvases), made again
/// only when the scene's version for T has changed since it was made (or the scene is
/// another one). One per use, as a function's static:
///   static TypeCache<Camera, Camera*> cache;
///   return cache.Get(scene, [&] { return FindTheMainCamera(scene); });
template <class T, class Value>
class TypeCache {
public:
    template <class Make>
    const Value& Get(const Scene& scene, Make&& make) {
        const uint64_t version = scene.TypeVersion<T>();
        if (scene_ != scene.serial() || version_ != version) {
            value_ = make();
            scene_ = scene.serial();
            version_ = version;
        }
        return value_;
    }

private:
    uint64_t scene_ = 0;
    uint64_t version_ = 0;
    Value value_{};
};

/// The first component of `go` that is a T, or nullptr: GameObject::GetComponent without a
/// dynamic_cast for an object of a scene (by the scene's type bits).
template <class T>
T* FirstComponentOfType(const GameObject* go) {
    const Scene* scene = go->scene();
    if (!scene) return go->GetComponent<T>();
    for (const auto& c : go->components())
        if (scene->Is<T>(c.get())) return static_cast<T*>(c.get());
    return nullptr;
}

/// Calls `fn(T*)` for each component of `go` that is a T, in order, without making a list.
template <class T, class Fn>
void ForEachComponentOfType(const GameObject* go, Fn&& fn) {
    const Scene* scene = go->scene();
    for (const auto& c : go->components()) {
        Component* raw = c.get();
        if (scene ? scene->Is<T>(raw) : dynamic_cast<T*>(raw) != nullptr) fn(static_cast<T*>(raw));
    }
}

}  // namespace engine
