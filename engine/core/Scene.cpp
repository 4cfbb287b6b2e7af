// The scene's object store, per-frame callbacks, lookups and deferred destruction.
#include "engine/core/Scene.h"

#include <algorithm>
#include <bit>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Serials start at 1 and are not reused, so two scenes differ by serial even if one is built at
// the address of the other.
uint64_t NextSceneSerial() {
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

Scene::Scene() : serial_(NextSceneSerial()) {}

Scene::~Scene() {
    // Runtime has already called DestroyAll by the time it frees the scene, so this normally finds
    // no roots; it serves a scene that is freed without that call.
    DestroyAll();
}

void Scene::DestroyAll() {
    // Deliver OnDisable/OnDestroy to everything still alive, roots in order. A callback may
    // make new objects (a singleton looked up while going); those go in the next round.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        // Works on a copy, since each DestroyNow takes its root out of roots_ and would upset a
        // loop over the list itself.
        std::vector<GameObject*> roots;
        for (Transform* t : roots_) roots.push_back(t->gameObject());
        for (GameObject* go : roots)
            if (go->IsAlive()) DestroyNow(go);
    }
    if (!roots_.empty()) Log::Error("objects kept being made while the scene was destroyed");
    pending_.clear();
}

// Asks about the object only: whether the component itself is enabled plays no part in the answer.
bool Scene::IsLive(const Component* c) {
    return c->gameObject() && c->gameObject()->activeInHierarchy() &&
           !c->gameObject()->isPendingDestroy();
}

// Registering twice changes nothing. The order of steps matters: IndexJoin files the component
// under passOrder_, and RefreshPasses reads overrides_ and registryIndex_. As nextPassOrder_ only
// grows, a newcomer sorts after everything registered before it.
void Scene::Register(Component* c) {
    if (c->registryIndex_ >= 0) return;
    c->registryIndex_ = static_cast<int>(components_.size());
    components_.push_back(c);
    c->passOrder_ = nextPassOrder_++;
    c->overrides_ = c->Overrides();
    IndexJoin(c);
    RefreshPasses(c);
}

void Scene::Unregister(Component* c) {
    if (c->registryIndex_ < 0) return;
    IndexLeave(c);
    // The slot is emptied rather than erased, so the registryIndex_ of the others stays right
    // until FlushDestroyed closes the gaps.
    components_[static_cast<size_t>(c->registryIndex_)] = nullptr;
    c->registryIndex_ = -1;
    componentsDirty_ = true;
    // With registryIndex_ at -1 the component counts as not live, so this call takes it out of
    // both passes.
    RefreshPasses(c);
}

// --- the type indexes --------------------------------------------------------------------

const Scene::TypeIndex& Scene::BuildTypeIndex(size_t slot,
                                              bool (*matches)(const Component*)) const {
    if (typeIndexes_.size() <= slot) typeIndexes_.resize(slot + 1);
    auto index = std::make_unique<TypeIndex>();
    index->matches = matches;
    // The first 64 slots have a bit in typeMask_: slot 3 gets the value 8. Later slots get 0, and
    // for those IndexLeave has to search the entries instead of testing the mask.
    index->bit = slot < 64 ? uint64_t{1} << slot : 0;
    // components_ is in registration order, and closing its gaps keeps that order, so the entries
    // come out sorted by passOrder_ as the binary search in IndexLeave needs.
    for (Component* c : components_)
        if (c && matches(c)) {
            index->entries.push_back({c->passOrder_, c});
            c->typeMask_ |= index->bit;
            CopyTypeBits(c);
        }
    typeIndexes_[slot] = std::move(index);
    return *typeIndexes_[slot];
}

void Scene::IndexJoin(Component* c) {
    // A newcomer has the newest order: it goes at the end of each of its indexes.
    for (auto& index : typeIndexes_)
        if (index && index->matches(c)) {
            index->entries.push_back({c->passOrder_, c});
            c->typeMask_ |= index->bit;
            ++index->version;
        }
    CopyTypeBits(c);
    ++untypedVersion_;
}

void Scene::IndexLeave(Component* c) {
    for (auto& index : typeIndexes_) {
        // The mask rules out an index the component never joined without a search. An index with
        // no bit cannot be ruled out this way.
        if (!index || (index->bit && !(c->typeMask_ & index->bit))) continue;
        auto it =
            std::lower_bound(index->entries.begin(), index->entries.end(), c->passOrder_,
                             [](const TypeEntry& e, uint64_t order) { return e.order < order; });
        if (it == index->entries.end() || it->component != c) continue;
        // The entry keeps its order number and loses only its component, so the list stays sorted
        // and searchable until CompactTypeIndexes removes the holes.
        it->component = nullptr;
        ++index->holes;
        ++index->version;
        typeIndexHoles_ = true;
    }
    c->typeMask_ = 0;
    CopyTypeBits(c);
    ++untypedVersion_;
}

// componentTypes_ runs parallel to the object's components_, holding each component's mask at the
// same position. A component that is not in the list yet, or has no object, is passed over.
void Scene::CopyTypeBits(const Component* c) {
    GameObject* go = c->gameObject_;
    if (!go) return;
    const auto& comps = go->components_;
    for (size_t i = 0; i < comps.size() && i < go->componentTypes_.size(); ++i)
        if (comps[i].get() == c) {
            go->componentTypes_[i] = c->typeMask_;
            return;
        }
}

void Scene::TouchIndexes(const Component* c) {
    // Visits the set bits only, as m &= m - 1 clears the lowest one: a mask of 10 (binary 1010)
    // touches slot 1, then slot 3, and stops.
    for (uint64_t m = c->typeMask_; m; m &= m - 1)
        ++typeIndexes_[static_cast<size_t>(std::countr_zero(m))]->version;
    ++untypedVersion_;
}

// An object of another scene, or of none, is left alone, because the slots in its masks would be
// looked up in this scene's indexes.
void Scene::Touch(GameObject* go, bool subtree) {
    if (!go || go->scene_ != this) return;
    for (const auto& c : go->components_) TouchIndexes(c.get());
    if (subtree)
        for (Transform* child : go->transform().children()) Touch(child->gameObject(), true);
}

void Scene::CompactTypeIndexes() {
    if (!typeIndexHoles_) return;
    typeIndexHoles_ = false;
    for (auto& index : typeIndexes_) {
        if (!index || index->holes == 0) continue;
        auto& e = index->entries;
        e.erase(std::remove_if(e.begin(), e.end(), [](const TypeEntry& x) { return !x.component; }),
                e.end());
        index->holes = 0;
    }
}

// Hands ownership to the caller, who frees the object by dropping the result. The result is null
// when the object is not an owned root.
std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* go) {
    std::unique_ptr<GameObject> out;
    for (auto it = ownedRoots_.begin(); it != ownedRoots_.end(); ++it)
        if (it->get() == go) {
            out = std::move(*it);
            ownedRoots_.erase(it);
            break;
        }
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &go->transform()), roots_.end());
    return out;
}

void Scene::AddRoot(std::unique_ptr<GameObject> go) {
    roots_.push_back(&go->transform());
    ownedRoots_.push_back(std::move(go));
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = go.get();
    raw->scene_ = this;
    ObjectAdded();
    // Every new object begins as a root, so the scene already owns it when SetParent is asked to
    // move it.
    AddRoot(std::move(go));
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> tree, Transform* parent) {
    GameObject* raw = tree.get();
    raw->SetSceneRecursive(this);
    AddRoot(std::move(tree));
    // Attach inactive, then deliver the callbacks once the tree sits in its final place.
    bool selfActive = raw->activeSelf();
    // Written to the field directly, so no callback is delivered here. While attached, the tree
    // reads as inactive; an active clone put under an inactive parent then stays inactive in the
    // hierarchy and gets no activation.
    raw->active_ = false;
    if (parent) raw->transform().SetParent(parent, false);
    raw->active_ = selfActive;
    // The passes are brought up to date before activation is delivered, because those callbacks
    // may run game code that changes the tree again.
    RefreshPasses(raw);
    if (raw->activeInHierarchy()) GameObject::DeliverActivation(raw);
    return raw;
}

GameObject* Scene::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the original object is empty");
        return nullptr;
    }
    return Adopt(original->CloneTree(nullptr), parent);
}

void Scene::Destroy(Object* target, float delay) {
    if (!target || !target->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        if (go->scene_ != this) {
            Log::Error("Destroy: " + go->name + " is not in the scene");
            return;
        }
        // Only an object due at once is marked now. One with a delay stays visible to lookups
        // until its time comes, and a component is not marked at all.
        if (delay <= 0.0f && !go->pendingDestroy_) {
            go->pendingDestroy_ = true;
            Touch(go, true);  // the lookups no longer see it (or its tree)
        }
    }
    double now = Runtime::CurrentOrNull() ? Runtime::Current().time().time : 0.0;
    // Nothing is freed here: the request waits for FlushDestroyed. Asked for at 3.0 with a delay
    // of 0.5 it is due at 3.5, and a negative delay counts as zero. The Ref lets the flush notice
    // a target that has gone in the meantime.
    pending_.push_back({Ref<Object>(target), target, now + std::max(0.0f, delay)});
}

void Scene::DestroyImmediate(GameObject* go) {
    if (go && go->IsAlive()) DestroyNow(go);
}

void Scene::DestroyNow(GameObject* go) {
    if (!go || !go->IsAlive() || go->dying_) return;  // already going with its tree
    if (destroying_ > 0) {
        // Asked for from a callback of another destruction: run once that one is over, so
        // that neither walks objects the other has freed.
        go->pendingDestroy_ = true;
        Touch(go, true);
        destroyAfter_.push_back(Ref<Object>(go));
        return;
    }
    ++destroying_;
    DestroyTree(go);
    --destroying_;
    // Runs what the callbacks queued, and must come after the counter is back down, since
    // RunDestroyAfter does nothing while a destruction is under way.
    RunDestroyAfter();
}

void Scene::RunDestroyAfter() {
    while (destroying_ == 0 && !destroyAfter_.empty()) {
        std::vector<Ref<Object>> list;
        // The list is swapped out first because each destruction below may queue more into
        // destroyAfter_, which would invalidate a loop over it.
        list.swap(destroyAfter_);
        for (const Ref<Object>& ref : list) {
            // If the target went with an earlier one in the list, this is null, both casts fail
            // and the item is skipped.
            Object* o = ref.get();
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

void Scene::DestroyTree(GameObject* go) {
    Scheduler* sched = Runtime::CurrentOrNull() ? &Runtime::Current().scheduler() : nullptr;
    // Ends the routines and pending invocations of a component. The empty name makes CancelInvoke
    // match every invocation the component has.
    auto quiet = [sched](Component* c) {
        if (sched) {
            sched->StopAll(c);
            sched->CancelInvoke(c, {});
        }
    };
    // OnDisable to the whole tree, then OnDestroy. A callback may add objects or components to
    // the dying tree (they go with it) or ask for other destructions (run afterwards); every
    // round delivers what the previous one added, by index, since the lists may grow.
    std::vector<GameObject*> objects;
    // Bounds the rounds, so callbacks that add something each time cannot keep the loop going
    // forever. After the last round the tree is destroyed regardless.
    constexpr int kRounds = 8;
    bool settled = false;
    for (int round = 0; round < kRounds && !settled; ++round) {
        objects.clear();
        go->CollectSubtree(objects);
        for (GameObject* o : objects) {
            // From here on DestroyNow returns at once for these objects, so a callback that asks
            // to destroy part of the tree has no further effect.
            o->dying_ = true;
            o->pendingDestroy_ = true;
            Touch(o, false);
        }
        for (GameObject* o : objects)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                quiet(c);
                if (c->enableDelivered_) {
                    // Cleared before the call, so neither a later round nor a nested request
                    // delivers OnDisable twice; destroyDelivered_ below guards OnDestroy likewise.
                    c->enableDelivered_ = false;
                    c->OnDisable();
                }
            }
        for (GameObject* o : objects)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                // A component that never awoke gets no OnDestroy, and the check for settling
                // leaves it out too.
                if (c->awoken_ && !c->destroyDelivered_) {
                    c->destroyDelivered_ = true;
                    c->OnDestroy();
                }
            }
        // Collected anew to find what the callbacks added. A child made in OnDestroy has dying_
        // still false, so settled turns false and another round delivers its callbacks.
        objects.clear();
        go->CollectSubtree(objects);
        settled = true;
        for (GameObject* o : objects) {
            if (!o->dying_) settled = false;
            for (const auto& c : o->components_)
                if (c->enableDelivered_ || (c->awoken_ && !c->destroyDelivered_)) settled = false;
        }
    }
    if (!settled) Log::Error("objects kept being made while " + go->name + " was destroyed");
    for (GameObject* o : objects)
        for (auto& c : o->components_) {
            // Done once more, since OnDisable or OnDestroy may have started a routine or an
            // invocation after the first time.
            quiet(c.get());
            // Takes the raw pointers out of components_, the type indexes and the passes, which
            // must happen before the object and its components are freed below.
            Unregister(c.get());
            c->EndLife();
        }
    for (GameObject* o : objects) {
        o->EndLife();
        ObjectRemoved();
    }
    // Release ownership: from the parent or from the roots.
    if (Transform* p = go->transform().parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &go->transform()), ch.end());
        auto& own = p->gameObject()->ownedChildren_;
        for (auto it = own.begin(); it != own.end(); ++it)
            if (it->get() == go) {
                // Ownership is moved out before the slot is erased, so the destructors run when
                // the parent's list is already whole again.
                std::unique_ptr<GameObject> dead = std::move(*it);
                own.erase(it);
                dead.reset();
                break;
            }
    } else {
        std::unique_ptr<GameObject> dead = TakeRoot(go);
        dead.reset();
    }
}

void Scene::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject();
    // A component whose OnDestroy has been delivered is already going, alone or with its tree, so
    // a second request ends here.
    if (!go || !c->IsAlive() || c->destroyDelivered_) return;
    if (destroying_ > 0) {
        destroyAfter_.push_back(Ref<Object>(c));
        return;
    }
    ++destroying_;
    if (Runtime::CurrentOrNull()) {
        Runtime::Current().scheduler().StopAll(c);
        Runtime::Current().scheduler().CancelInvoke(c, {});
    }
    if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->OnDisable();
    }
    // Set before the callback, so a request for the same component from inside its own OnDestroy
    // is turned away by the check at the top.
    c->destroyDelivered_ = true;
    if (c->awoken_) c->OnDestroy();
    Unregister(c);
    c->EndLife();
    auto& v = go->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            std::unique_ptr<Component> dead = std::move(*it);
            // Both lists lose the same position, or the masks after it would belong to the wrong
            // components. This one goes first because erasing from v invalidates the iterator the
            // position is computed from.
            go->componentTypes_.erase(go->componentTypes_.begin() + (it - v.begin()));
            v.erase(it);
            break;
        }
    --destroying_;
    RunDestroyAfter();
}

void Scene::FlushDestroyed(double gameTime) {
    if (!pending_.empty()) {
        std::vector<Pending> due;
        std::vector<Pending> later;
        for (auto& p : pending_) (p.due <= gameTime + 1e-9 ? due : later).push_back(p);
        // The later requests are put back before any destruction runs, so a Destroy called from a
        // callback is added to pending_ and waits for the next flush, even with no delay.
        pending_ = std::move(later);
        for (auto& p : due) {
            Object* o = p.target.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
    if (componentsDirty_) {
        componentsDirty_ = false;
        size_t w = 0;
        // Closes the gaps in place, keeping the order: of the slots A, empty, C, the last moves to
        // position 1 and its registryIndex_ follows from 2 to 1.
        for (size_t r = 0; r < components_.size(); ++r)
            if (components_[r]) {
                components_[r]->registryIndex_ = static_cast<int>(w);
                components_[w++] = components_[r];
            }
        components_.resize(w);
    }
    CompactTypeIndexes();
}

void Scene::UnloadNonPersistent() {
    std::vector<GameObject*> doomed;
    // The flag is read on roots alone, as DontDestroyOnLoad sets it there. The roots are gathered
    // first because DestroyNow changes roots_.
    for (Transform* t : roots_)
        if (!t->gameObject()->persistent_) doomed.push_back(t->gameObject());
    for (GameObject* go : doomed)
        if (go->IsAlive()) DestroyNow(go);
}

void Scene::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* root = go->transform().root()->gameObject();
    // Marking the root keeps the whole tree, not just the object passed in. IsPersistent likewise
    // climbs to the present root, so a child that becomes a root of its own is judged by its own
    // flag.
    root->persistent_ = true;
}

bool Scene::IsPersistent(const GameObject* go) const {
    if (!go) return false;
    const Transform* t = &go->transform();
    while (t->parent()) t = t->parent();
    return t->gameObject()->persistent_;
}

namespace {
// Searches depth first, a parent before its children. An inactive object ends the search of its
// whole branch, so nothing below it is found.
GameObject* FindIn(Transform* t, std::string_view name) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return nullptr;
    if (go->name == name && !go->isPendingDestroy()) return go;
    for (Transform* c : t->children())
        if (GameObject* f = FindIn(c, name)) return f;
    return nullptr;
}
// Adds matches in the same depth-first order as FindIn. With firstOnly the caller must pass an
// empty list, because any content in it is taken as the match that ends the search.
void FindTagged(Transform* t, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (go->tag == tag && !go->isPendingDestroy()) {
        out.push_back(go);
        if (firstOnly) return;
    }
    for (Transform* c : t->children()) {
        FindTagged(c, tag, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

GameObject* Scene::Find(std::string_view name) const {
    for (Transform* r : roots_)
        if (GameObject* f = FindIn(r, name)) return f;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (Transform* r : roots_) {
        FindTagged(r, tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (Transform* r : roots_) FindTagged(r, tag, out, false);
    return out;
}

// --- the passes ------------------------------------------------------------------------

void Scene::RefreshPasses(Component* c) {
    TouchIndexes(c);  // enabling, activation or registration: its liveness may have changed
    // Being unregistered makes it not live whatever its flags say, which is what Unregister relies
    // on.
    const bool live = c->registryIndex_ >= 0 && c->isActiveAndEnabled();
    // A component not yet started sits in both passes whatever it overrides, so the first pass to
    // reach it can start it. One with only Update may thus be started by a fixed step that comes
    // before it.
    const bool fixed = live && (c->overrides_.fixedUpdate || !c->started_);
    const bool update = live && (c->overrides_.update || !c->started_);
    // The lists are touched only on a change, so a component does not join a pass it is in or
    // leave one it is not in.
    if (fixed != c->inFixedPass_) {
        c->inFixedPass_ = fixed;
        fixed ? JoinPass(fixedPass_, c) : LeavePass(fixedPass_, c);
    }
    if (update != c->inUpdatePass_) {
        c->inUpdatePass_ = update;
        update ? JoinPass(updatePass_, c) : LeavePass(updatePass_, c);
    }
}

void Scene::RefreshPasses(GameObject* root) {
    // Recursive rather than collected: activation changes happen in every frame of a pooled
    // stream, and this must not allocate. A callback cannot run in here.
    for (auto& c : root->components_) RefreshPasses(c.get());
    for (Transform* child : root->transform().children()) RefreshPasses(child->gameObject());
}

namespace {
// Holes keep their order number, so the list is sorted throughout and this finds either the
// component's own place or the spot to insert it.
template <class Entries>
auto PassPlace(Entries& entries, uint64_t order) {
    return std::lower_bound(entries.begin(), entries.end(), order,
                            [](const auto& e, uint64_t o) { return e.order < o; });
}
}  // namespace

void Scene::JoinPass(PassList& list, Component* c) {
    auto it = PassPlace(list.entries, c->passOrder_);
    if (it != list.entries.end() && it->order == c->passOrder_) {
        // Its own hole, left since the last pass (a component cannot share another's order).
        it->component = c;
        --list.holes;
        return;
    }
    // Kept as a number because the insert invalidates the iterator. With a pass at place 3 and a
    // newcomer inserted at 1, the current member moves to 4 and its cursor follows, so it is not
    // called twice.
    const ptrdiff_t at = it - list.entries.begin();
    list.entries.insert(it, PassList::Entry{c->passOrder_, c});
    // Joining at or before a running pass's place: every pass, the ones an inner pass runs
    // inside too, stays on its own member.
    for (PassList::Cursor* k = list.cursors; k; k = k->outer)
        if (at <= k->at) ++k->at;
}

// Leaves a hole instead of erasing, so the places held by running passes stay right and a quick
// return can reuse the entry without moving the others.
void Scene::LeavePass(PassList& list, Component* c) {
    auto it = PassPlace(list.entries, c->passOrder_);
    if (it == list.entries.end() || it->component != c) return;
    it->component = nullptr;
    ++list.holes;
}

void Scene::RunPass(PassList& list, void (Component::*callback)()) {
    // Holes are removed only when no pass runs on this list: with a cursor in use, the erase would
    // shift members under it.
    if (!list.cursors && list.holes > 0) {
        list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                          [](const PassList::Entry& e) { return !e.component; }),
                           list.entries.end());
        list.holes = 0;
    }
    // Components that join the scene during the pass are called from the next one on.
    const uint64_t limit = nextPassOrder_;
    // The cursor lives on this call's stack and links to the one outside it, so JoinPass can
    // correct every pass running on the list, inner ones first.
    PassList::Cursor cursor{0, list.cursors};
    list.cursors = &cursor;
    struct Leave {  // the list never keeps a cursor of a pass that is over, however it ended
        PassList& list;
        ~Leave() { list.cursors = list.cursors->outer; }
    } leave{list};
    for (; cursor.at < static_cast<ptrdiff_t>(list.entries.size()); ++cursor.at) {
        // A copy, since a callback that makes a component join may reallocate the entries.
        const PassList::Entry e = list.entries[static_cast<size_t>(cursor.at)];
        // The entries are sorted by order, so everything after the first newcomer is new as well
        // and the pass can end here.
        if (e.order >= limit) break;
        Component* c = e.component;
        if (!c) continue;
        // JoinPass moves the cursor along with its member, so after Start has run the place still
        // belongs to this component, and a hole there means it has left the pass.
        c->EnsureStarted();
        // Start may have deactivated or destroyed it, or it needs no more of this pass.
        if (list.entries[static_cast<size_t>(cursor.at)].component != c) continue;
        (c->*callback)();
    }
}

void Scene::RunFixedUpdate() {
    RunPass(fixedPass_, &Component::FixedUpdate);
}

void Scene::RunUpdate() {
    RunPass(updatePass_, &Component::Update);
}

}  // namespace engine
