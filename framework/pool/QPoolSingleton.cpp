// The pool manager and its pools: growth up to the limit, take-back of the oldest object
// past it, and the hand-out and return steps.
#include "framework/pool/QPoolSingleton.h"

#include <algorithm>

#include "engine/core/FieldIO.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "framework/pool/PoolGoAutoHide.h"

using engine::GameObject;
using engine::Ref;

// Lends copies of a template object by pool name and takes them back for reuse. The manager maps
// each name to a pool component on its own container object, and its calls look up that pool and
// forward to it. Inside a pool, an object moves between the out and in lists through ShowGo and
// HideGo, which also keep the ages and the automatic return in step. Objects are held by
// references that turn null when somebody else destroys them, so the lists may hold dead entries
// until the next Prune. A pool must be initialised before it can lend.
BS_REGISTER_COMPONENT(QPoolSingleton);

void QPoolSingleton::Configure(const engine::ConfigFields& fields) {
    engine::ConfigureFields(*this, fields);
}

// The nested class goes by its own name in prefabs, as its TypeName says.
static engine::detail::TypeRegistrar bsRegistrarSpawnPool(
    QPoolSingleton::SpawnPool::StaticTypeName(),
    [] { return std::unique_ptr<engine::Component>(new QPoolSingleton::SpawnPool()); });

namespace {

// Appended both when a pool is stored and when it is looked up, so the two must agree: the name
// "BallPool" is kept under "BallPoolPool".
constexpr const char* kPoolSuffix = "Pool";

template <class List>
bool Holds(const List& list, const GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const auto& r) { return r.get() == go; });
}

// Removes every match and keeps the order of the rest. A null `go` would match dead references, so
// callers pass a real object.
template <class List>
void Erase(List& list, const GameObject* go) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [go](const auto& r) { return r.get() == go; }),
        list.end());
}

// Copies the live entries out as plain pointers, so a caller can walk them while HideGo changes
// the list itself.
std::vector<GameObject*> Live(const std::vector<Ref<GameObject>>& list) {
    std::vector<GameObject*> out;
    out.reserve(list.size());
    for (const auto& r : list)
        if (GameObject* go = r.get()) out.push_back(go);
    return out;
}

}  // namespace

// --- SpawnPool ------------------------------------------------------------------------

void QPoolSingleton::SpawnPool::Init(const std::string& _GoName, int _MaxCount,
                                     const GameObject* _Template, engine::Transform* _Parent) {
    Init(_GoName, _MaxCount, _Template, _Parent, false, -1.0f);
}

void QPoolSingleton::SpawnPool::Init(const std::string& _GoName, int _MaxCount,
                                     const GameObject* _Template, engine::Transform* _Parent,
                                     bool _IsAutoHide, float _AutoHideTimer) {
    _goName = _GoName;
    _parent = _Parent ? _Parent->gameObject() : nullptr;
    _maxCount = _MaxCount;
    _template = _Template;
    _isAutoHide = _IsAutoHide;
    _autoHideTimer = _AutoHideTimer;
    // Clearing only forgets objects from an earlier Init; they are not destroyed.
    _allListGo.clear();
    _trueListGo.clear();
    _falseListGo.clear();
    _goList.clear();
    _dicGoSurviveTimer.clear();

    // One copy waits ready from the start; it is not counted against the limit.
    GameObject* first = InsGo();
    if (first) first->transform().SetLocalPosition({0.0f, 0.0f});
    // InsGo has just counted the first copy, so the count goes back to 0 here.
    _nowCount = 0;
    if (first) HideGo(first);
}

GameObject* QPoolSingleton::SpawnPool::SpawnGo() {
    // Dead entries go first, so the random pick below cannot land on one and return null.
    Prune();
    GameObject* go = nullptr;
    if (!_falseListGo.empty()) {
        int index = engine::Random::Range(0, static_cast<int>(_falseListGo.size()));
        go = _falseListGo[static_cast<size_t>(index)].get();
        ShowGo(go);
    } else if (_nowCount > _maxCount) {
        go = GetSurviveTimeBest();
        if (go) {
            // The taken-back object does not pass through HideGo. It keeps its place in the true
            // list, while its age and any automatic return start again.
            ShowGo(go);
        } else {
            // Everything this pool made has been destroyed by others: grow again rather
            // than lend nothing for ever.
            go = InsGo();
        }
    } else {
        go = InsGo();
    }
    if (go && !Holds(_allListGo, go)) _allListGo.emplace_back(go);
    return go;
}

void QPoolSingleton::SpawnPool::DisSpawnGo(GameObject* _Go) {
    // The check keeps foreign or already returned objects out of the false list, from which they
    // would be lent.
    if (_Go && Holds(_trueListGo, _Go)) HideGo(_Go);
}

void QPoolSingleton::SpawnPool::DisSpawnGo() {
    Prune();
    for (GameObject* go : Live(_trueListGo)) HideGo(go);
}

GameObject* QPoolSingleton::SpawnPool::InsGo() {
    const GameObject* original = _template.get();
    if (!original) {
        engine::Log::Error("对象池" + _goName + "的模板为空,不能复制");
        return nullptr;
    }
    // Made inactive, so that the copy's first Awake and OnEnable come from ShowGo, once the
    // pool's records hold it (its OnEnable may hand it straight back).
    std::unique_ptr<GameObject> copy = original->CloneTree(nullptr);
    copy->SetActive(false);
    GameObject* go = engine::Runtime::Current().scene().Adopt(std::move(copy), parent());
    // Counted before ShowGo, so that an OnEnable which borrows from this pool already sees the new
    // total.
    ++_nowCount;
    ShowGo(go);
    return go;
}

void QPoolSingleton::SpawnPool::ShowGo(GameObject* _Go) {
    if (!_Go || !_Go->IsAlive()) return;
    // The ages of the others: one more object went out after them.
    bool known = false;
    // Showing A, B and C in turn gives the ages A 2, B 1, C 0. Showing A again gives A 0, B 2, C
    // 1, so B is now the oldest.
    for (auto& [ref, age] : _dicGoSurviveTimer) {
        if (ref.get() == _Go) {
            age = 0;
            known = true;
        } else {
            ++age;
        }
    }
    if (!known) _dicGoSurviveTimer.emplace_back(Ref<GameObject>(_Go), 0);

    // The component is added on the first showing and reused later. Starting it again cancels a
    // pending return, so each showing gets the full delay.
    if (_isAutoHide) {
        auto* autoHide = _Go->GetComponent<PoolGoAutoHide>();
        if (!autoHide) autoHide = _Go->AddComponent<PoolGoAutoHide>();
        autoHide->StartAutoHide(_goName, _autoHideTimer);
    }
    // The records first: the object's OnEnable may call back into the pool (return itself,
    // borrow another) and must find it out already.
    if (!Holds(_trueListGo, _Go)) _trueListGo.emplace_back(_Go);
    Erase(_falseListGo, _Go);
    _Go->SetActive(true);
}

void QPoolSingleton::SpawnPool::HideGo(GameObject* _Go) {
    if (!_Go) return;
    // Without an age the object can no longer be picked by GetSurviveTimeBest while it waits in
    // the pool.
    _dicGoSurviveTimer.erase(
        std::remove_if(_dicGoSurviveTimer.begin(), _dicGoSurviveTimer.end(),
                       [_Go](const auto& entry) { return entry.first.get() == _Go; }),
        _dicGoSurviveTimer.end());
    // A return left pending could otherwise hide the object early during its next loan.
    if (_isAutoHide)
        if (auto* autoHide = _Go->GetComponent<PoolGoAutoHide>()) autoHide->EndAutoHide();
    // The records first, as in ShowGo: OnDisable may call back into the pool.
    if (!Holds(_falseListGo, _Go)) _falseListGo.emplace_back(_Go);
    Erase(_trueListGo, _Go);
    _Go->SetActive(false);
}

GameObject* QPoolSingleton::SpawnPool::GetSurviveTimeBest() const {
    GameObject* best = nullptr;
    int bestAge = -1;
    for (const auto& [ref, age] : _dicGoSurviveTimer) {
        GameObject* go = ref.get();
        // Starting from -1 lets an object of age 0 qualify; dead references are passed over.
        if (go && age > bestAge) {
            best = go;
            bestAge = age;
        }
    }
    return best;
}

// Counts live references rather than taking the list's size, because dead ones stay listed until
// Prune runs.
int QPoolSingleton::SpawnPool::TrueCount() const {
    return static_cast<int>(std::count_if(_trueListGo.begin(), _trueListGo.end(),
                                          [](const auto& r) { return static_cast<bool>(r); }));
}

int QPoolSingleton::SpawnPool::FalseCount() const {
    return static_cast<int>(std::count_if(_falseListGo.begin(), _falseListGo.end(),
                                          [](const auto& r) { return static_cast<bool>(r); }));
}

std::vector<GameObject*> QPoolSingleton::SpawnPool::AllList() const {
    return Live(_allListGo);
}
std::vector<GameObject*> QPoolSingleton::SpawnPool::TrueList() const {
    return Live(_trueListGo);
}
std::vector<GameObject*> QPoolSingleton::SpawnPool::FalseList() const {
    return Live(_falseListGo);
}

int QPoolSingleton::SpawnPool::AgeOf(const GameObject* _Go) const {
    // The test of `_Go` matters for null: a dead reference also gives null and would otherwise
    // match.
    for (const auto& [ref, age] : _dicGoSurviveTimer)
        if (ref.get() == _Go && _Go) return age;
    return -1;
}

// Leaves _nowCount alone: it counts copies made, not copies still alive, so destroyed objects do
// not make room for growth.
void QPoolSingleton::SpawnPool::Prune() {
    auto dead = [](const Ref<GameObject>& r) { return !r; };
    for (GoList* list : {&_allListGo, &_trueListGo, &_falseListGo, &_goList})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    _dicGoSurviveTimer.erase(std::remove_if(_dicGoSurviveTimer.begin(), _dicGoSurviveTimer.end(),
                                            [](const auto& entry) { return !entry.first; }),
                             _dicGoSurviveTimer.end());
}

// --- QPoolSingleton -------------------------------------------------------------------

void QPoolSingleton::Init() {
    // Only the records are dropped; containers and their objects stay in the scene.
    _dicSpawn.clear();
    _go = gameObject();
}

void QPoolSingleton::AddSpawnPool(const std::string& _GoName, int _MaxCount,
                                  const GameObject* _Template, engine::Transform* _Tra) {
    CreatePool(_GoName, _MaxCount, _Template, _Tra, false, -1.0f);
}

void QPoolSingleton::AddSpawnPool(const std::string& _GoName, int _MaxCount,
                                  const GameObject* _Template, bool _IsAutoHide,
                                  float _AutoHideTimer) {
    CreatePool(_GoName, _MaxCount, _Template, nullptr, _IsAutoHide, _AutoHideTimer);
}

void QPoolSingleton::CreatePool(const std::string& _GoName, int _MaxCount,
                                const GameObject* _Template, engine::Transform* _Parent,
                                bool _IsAutoHide, float _AutoHideTimer) {
    const std::string key = _GoName + kPoolSuffix;
    if (!_Parent) {
        // Without Init the manager's own object still serves as the home of containers.
        GameObject* home = _go ? _go.get() : gameObject();
        _Parent = home ? &home->transform() : nullptr;
    }
    GameObject* container = engine::Runtime::Current().scene().CreateObject(key, _Parent);
    auto* pool = container->AddComponent<SpawnPool>();
    // Runs before the map entry is set, so an OnEnable of the first copy that looks this name up
    // finds the previous pool or none.
    pool->Init(_GoName, _MaxCount, _Template, &container->transform(), _IsAutoHide, _AutoHideTimer);
    // A pool of the same name is replaced; its container stays where it is.
    _dicSpawn[key] = Ref<SpawnPool>(pool);
}

// Gives null both for an unknown name and for a pool whose component has been destroyed.
QPoolSingleton::SpawnPool* QPoolSingleton::FindPool(const std::string& _GoName) const {
    auto it = _dicSpawn.find(_GoName + kPoolSuffix);
    return it == _dicSpawn.end() ? nullptr : it->second.get();
}

QPoolSingleton::SpawnPool* QPoolSingleton::PoolOrLog(const std::string& _GoName) const {
    SpawnPool* pool = FindPool(_GoName);
    if (!pool) engine::Log::Error("没有叫:" + _GoName + "的对象");
    return pool;
}

GameObject* QPoolSingleton::SpawnGo(const std::string& _GoName) {
    SpawnPool* pool = PoolOrLog(_GoName);
    return pool ? pool->SpawnGo() : nullptr;
}

// The pool does not check that it made `_Go`. Any live object passed here joins the out list and
// can later be returned and lent like the pool's own.
void QPoolSingleton::SpawnGo(const std::string& _GoName, GameObject* _Go) {
    if (SpawnPool* pool = PoolOrLog(_GoName)) pool->ShowGo(_Go);
}

void QPoolSingleton::DisSpawnGo(const std::string& _GoName, GameObject* _Go) {
    if (SpawnPool* pool = PoolOrLog(_GoName)) pool->DisSpawnGo(_Go);
}

void QPoolSingleton::DisSpawnGo(const std::string& _GoName) {
    if (SpawnPool* pool = PoolOrLog(_GoName)) pool->DisSpawnGo();
}

void QPoolSingleton::DisSpawnGo() {
    // A snapshot: a callback of a returned object may add pools.
    std::vector<Ref<SpawnPool>> pools;
    for (const auto& entry : _dicSpawn) pools.push_back(entry.second);
    // References are tested on each step because a callback may also destroy a pool. Pools added
    // during the walk are not visited.
    for (const auto& pool : pools)
        if (pool) pool->DisSpawnGo();
}

int QPoolSingleton::GetPoolActiveCount(const std::string& _GoName) {
    SpawnPool* pool = PoolOrLog(_GoName);
    // -1 tells a missing pool apart from one with nothing out, which gives 0.
    return pool ? pool->TrueCount() : -1;
}

std::vector<GameObject*> QPoolSingleton::GetAllGo(const std::string& _GoName) {
    SpawnPool* pool = PoolOrLog(_GoName);
    return pool ? pool->AllList() : std::vector<GameObject*>{};
}

const GameObject* QPoolSingleton::GetPreObj(const std::string& _GoName) {
    SpawnPool* pool = FindPool(_GoName);
    return pool ? pool->templateObject() : nullptr;
}
