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
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Component;

class Scene {
public:
    Scene() = default;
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
        // The type test first: the liveness test walks the parents, and most components
        // are not of the type asked for.
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c))
                if (includeInactive || IsLive(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c))
                if (includeInactive || IsLive(c)) out.push_back(t);
        return out;
    }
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
};

}  // namespace engine
