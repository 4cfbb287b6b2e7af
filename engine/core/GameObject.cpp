// GameObject activation, components and tree copies.
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

// Builds, copies and tears down object trees, and turns changes of active state into Awake,
// OnEnable and OnDisable on the components. An object counts as active only inside a scene and
// with its whole parent chain active, so templates go through the same code without callbacks.
// Activation and deactivation walk the subtree parent first, and flags kept in each component stop
// a callback from being delivered twice. CloneTree copies outside the scene, remaps references,
// and only then registers the copy.
GameObjectTag& GameObjectTag::operator=(std::string value) {
    if (value == value_) return *this;
    value_ = std::move(value);
    if (Scene* scene = owner_->scene_) scene->Touch(owner_, false);
    return *this;
}

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() {
    // Children first, then own components; the scene has already delivered callbacks.
    ownedChildren_.clear();
    components_.clear();
    componentTypes_.clear();
}

bool GameObject::activeInHierarchy() const {
    if (!scene_) return false;
    for (const GameObject* g = this; g; g = g->parentObject())
        if (!g->active_) return false;
    return true;
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* c : transform_.children()) c->gameObject()->CollectSubtree(out);
}

void GameObject::DeliverActivation(GameObject* root) {
    // A pooled ball has no children: nothing to collect (a stream lends and returns balls in
    // every frame).
    if (root->transform_.children().empty()) {
        ActivateComponents(root);
        return;
    }
    std::vector<GameObject*> objects;
    root->CollectSubtree(objects);
    // A callback may destroy objects later in the list; the Refs then give null and those objects
    // are skipped, where raw pointers would dangle.
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& ref : refs)
        if (GameObject* go = ref.get()) ActivateComponents(go);
}

void GameObject::ActivateComponents(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    // Components added by a callback here are handled by AddComponent itself.
    size_t n = go->components_.size();
    // With n = 2, a third component added by the first one's Awake is not visited here. The second
    // bound covers a callback that shortens the list.
    for (size_t i = 0; i < n && i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        // When a callback deactivates the object, the remaining components keep awoken_ false and
        // get their Awake at the next activation.
        if (!go->activeInHierarchy()) break;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // Tested again because Awake may have disabled the component, already caused its OnEnable,
        // or deactivated the object.
        if (c->enabled_ && !c->enableDelivered_ && go->activeInHierarchy()) {
            c->enableDelivered_ = true;
            c->OnEnable();
        }
    }
}

void GameObject::DeliverDeactivation(GameObject* root) {
    // Without a current Runtime there are no routines to stop, but OnDisable is still delivered.
    Scheduler* sched = Runtime::CurrentOrNull() ? &Runtime::Current().scheduler() : nullptr;
    if (root->transform_.children().empty()) {
        DeactivateComponents(root, sched);
        return;
    }
    std::vector<GameObject*> objects;
    root->CollectSubtree(objects);
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& ref : refs)
        if (GameObject* go = ref.get()) DeactivateComponents(go, sched);
}

void GameObject::DeactivateComponents(GameObject* go, Scheduler* sched) {
    // An earlier callback in the same walk may have made this object active again; its routines
    // must then keep running.
    if (go->activeInHierarchy()) return;
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        // Runs for disabled components too, and before OnDisable, so this call does not end a
        // routine that OnDisable starts.
        if (sched) sched->StopAll(c);
        if (c->enableDelivered_) {
            c->enableDelivered_ = false;
            c->OnDisable();
        }
    }
}

// `wasActive` must be read before the change. Under an inactive parent, switching a child on gives
// false before and false after, so nothing is delivered until the parent itself becomes active.
void GameObject::OnHierarchyActiveMaybeChanged(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    if (scene_) scene_->RefreshPasses(this);
    if (now)
        DeliverActivation(this);
    else
        DeliverDeactivation(this);
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    bool was = activeInHierarchy();
    active_ = active;
    OnHierarchyActiveMaybeChanged(was);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    componentTypes_.push_back(0);  // the scene sets it as it indexes the component
    // Without a scene the component is only stored; SetSceneRecursive registers it when the tree
    // joins one.
    if (scene_) {
        scene_->Register(c);
        if (activeInHierarchy()) {
            c->awoken_ = true;
            c->Awake();
            if (c->enabled_ && !c->enableDelivered_ && activeInHierarchy()) {
                c->enableDelivered_ = true;
                c->OnEnable();
            }
        }
    }
    return c;
}

GameObject* GameObject::AddTemplateChild(std::unique_ptr<GameObject> child) {
    // On refusal the child is destroyed with the parameter, so the caller must not keep using a
    // pointer to it.
    if (!child || scene_ || child->scene_ || child->transform_.parent_) {
        Log::Error("AddTemplateChild: only a parentless template joins a template");
        return nullptr;
    }
    GameObject* raw = child.get();
    // ownedChildren_ holds the ownership, while the transform links are plain pointers used for
    // walking the tree; both must be updated together.
    ownedChildren_.push_back(std::move(child));
    transform_.children_.push_back(&raw->transform_);
    raw->transform_.parent_ = &transform_;
    return raw;
}

GameObject* GameObject::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? t->gameObject() : nullptr;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    if (scene) scene->ObjectAdded();
    for (auto& c : components_)
        if (scene) scene->Register(c.get());
    for (Transform* ch : transform_.children()) ch->gameObject()->SetSceneRecursive(scene);
}

// Copies one node and its descendants, recording each original and its copy in `map` and each
// component pair in `comps`. The copies have no scene yet, so SetActive and AddComponent run no
// callbacks here.
std::unique_ptr<GameObject> GameObject::CopyNode(
    const GameObject& src, CloneMap& map,
    std::vector<std::pair<const Component*, Component*>>& comps) {
    auto go = std::make_unique<GameObject>(src.name);
    map.Add(&src, go.get());
    go->tag = src.tag;
    go->layer = src.layer;
    if (!src.activeSelf()) go->SetActive(false);
    const Transform& st = src.transform();
    Transform& dt = go->transform();
    if (const RectData* r = st.rect())
        dt.MakeRect() = *r;
    else
        dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    for (const auto& c : src.components()) {
        std::unique_ptr<Component> copy = c->Clone();
        map.Add(c.get(), copy.get());
        comps.push_back({c.get(), copy.get()});
        go->AddComponent(std::move(copy));
    }
    for (Transform* ch : st.children()) {
        auto child = CopyNode(*ch->gameObject(), map, comps);
        GameObject* raw = child.get();
        go->ownedChildren_.push_back(std::move(child));
        go->transform().children_.push_back(&raw->transform());
        raw->transform().parent_ = &go->transform();
    }
    return go;
}

std::unique_ptr<GameObject> GameObject::CloneTree(Scene* scene) const {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> comps;
    auto root = CopyNode(*this, map, comps);
    root->name = name + "(Clone)";
    // Remapping waits until the whole tree is copied, since a component on the root may refer to a
    // child that is copied after it. Registration follows, so the scene receives components whose
    // references are already remapped.
    for (auto& [orig, copy] : comps) copy->Remap(map);
    if (scene) root->SetSceneRecursive(scene);
    return root;
}

}  // namespace engine
