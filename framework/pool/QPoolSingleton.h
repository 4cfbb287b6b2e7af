// QPoolSingleton: named pools of reusable copies of a template object. Objects are lent
// (shown) and returned (hidden), never destroyed by the pool; past its limit a pool takes
// back the object that has been out the longest.
//
//   QPoolSingleton::Instance()->AddSpawnPool("BallPool", 150, ballTemplate);
//   engine::GameObject* ball = QPoolSingleton::Instance()->SpawnGo("BallPool");
//   QPoolSingleton::Instance()->DisSpawnGo("BallPool", ball);
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "framework/MonoSingleton.h"

class QPoolSingleton : public MonoSingleton<QPoolSingleton> {
    BS_COMPONENT(QPoolSingleton)

public:
    /// One pool: a component on the pool's container object, holding copies of one
    /// template. Each object it made is either out (active, in the true list and in the
    /// age map) or in the pool (inactive, in the false list). Objects that somebody else
    /// destroyed are dropped from the lists and never handed out again.
    class SpawnPool : public engine::Component {
        BS_COMPONENT(SpawnPool)

    public:
        SpawnPool() = default;
        /// A copy is an uninitialised pool: the objects of a pool belong to it alone.
        SpawnPool(const SpawnPool& o) : engine::Component(o) {}

        /// Sets the pool up without automatic return (timer -1) and makes its first copy,
        /// which waits inactive under `_Parent` and is not counted against the limit.
        void Init(const std::string& _GoName, int _MaxCount, const engine::GameObject* _Template,
                  engine::Transform* _Parent);
        /// As above, with the automatic-return setting: every hand-out returns by itself
        /// after `_AutoHideTimer` seconds of game time when `_IsAutoHide` is set.
        void Init(const std::string& _GoName, int _MaxCount, const engine::GameObject* _Template,
                  engine::Transform* _Parent, bool _IsAutoHide, float _AutoHideTimer);

        /// Hands out one object: a random one from the pool, else (past the limit) the one
        /// out the longest, else a new copy. Null only when no copy can be made.
        engine::GameObject* SpawnGo();
        /// Returns `_Go` to the pool if it is out; otherwise does nothing.
        void DisSpawnGo(engine::GameObject* _Go);
        /// Returns every object that is out, in the order they went out.
        void DisSpawnGo();
        /// Makes a new copy under the container, counts it and shows it.
        engine::GameObject* InsGo();
        /// Marks `_Go` as out: its age restarts at 0, every other object out ages by one,
        /// its automatic return (if any) restarts, and it is activated.
        void ShowGo(engine::GameObject* _Go);
        /// Marks `_Go` as in the pool: forgets its age, cancels its automatic return and
        /// deactivates it.
        void HideGo(engine::GameObject* _Go);
        /// The object out the longest (the greatest age), or null when none is out.
        engine::GameObject* GetSurviveTimeBest() const;

        int TrueCount() const;   ///< objects out
        int FalseCount() const;  ///< objects in the pool

        // Read access for the manager and for tests.
        const std::string& goName() const { return _goName; }
        int nowCount() const { return _nowCount; }
        int maxCount() const { return _maxCount; }
        const engine::GameObject* templateObject() const { return _template.get(); }
        engine::Transform* parent() const { return _parent ? &_parent->transform() : nullptr; }
        bool isAutoHide() const { return _isAutoHide; }
        float autoHideTimer() const { return _autoHideTimer; }
        /// Every object ever handed out by SpawnGo, each once, in first hand-out order.
        std::vector<engine::GameObject*> AllList() const;
        std::vector<engine::GameObject*> TrueList() const;
        std::vector<engine::GameObject*> FalseList() const;
        /// The age of an object that is out (objects handed out after it), or -1.
        int AgeOf(const engine::GameObject* _Go) const;

    private:
        using GoList = std::vector<engine::Ref<engine::GameObject>>;
        /// Drops objects that the runtime has destroyed from every list.
        void Prune();

        std::string _goName;
        int _nowCount = 0;
        int _maxCount = 0;
        engine::Ref<const engine::GameObject> _template;
        engine::Ref<engine::GameObject> _parent;  ///< the object whose transform holds the copies
        bool _isAutoHide = false;
        float _autoHideTimer = -1.0f;
        GoList _allListGo;
        GoList _trueListGo;
        GoList _falseListGo;
        GoList _goList;  ///< scratch list of the age update
        /// Age of each object out, in insertion order (ages are distinct, so the order
        /// decides nothing).
        std::vector<std::pair<engine::Ref<engine::GameObject>, int>> _dicGoSurviveTimer;
    };

    QPoolSingleton() = default;
    /// A copy of the manager starts without pools.
    QPoolSingleton(const QPoolSingleton& o) : MonoSingleton<QPoolSingleton>(o) {
        engine::CopyFields(o, *this);
    }

    /// Starts with no pools and records the manager's own object, under which pool
    /// containers without a given parent are placed.
    void Init();

    /// Creates the pool `_GoName` (key `_GoName` + "Pool") without automatic return; its
    /// container goes under `_Tra`, or under the manager's object when `_Tra` is null. A
    /// pool of the same name is replaced (its objects stay in the scene, unreachable).
    void AddSpawnPool(const std::string& _GoName, int _MaxCount,
                      const engine::GameObject* _Template, engine::Transform* _Tra = nullptr);
    /// Creates the pool with the given automatic-return setting, under the manager's object.
    void AddSpawnPool(const std::string& _GoName, int _MaxCount,
                      const engine::GameObject* _Template, bool _IsAutoHide, float _AutoHideTimer);

    /// Hands out one object of the pool; null (with an error logged) when there is no pool.
    engine::GameObject* SpawnGo(const std::string& _GoName);
    /// Marks `_Go` as out in the pool without choosing it.
    void SpawnGo(const std::string& _GoName, engine::GameObject* _Go);
    /// Returns `_Go` to the pool if it is out there.
    void DisSpawnGo(const std::string& _GoName, engine::GameObject* _Go);
    /// Returns every object of the pool that is out.
    void DisSpawnGo(const std::string& _GoName);
    /// Returns every object of every pool, pool by pool.
    void DisSpawnGo();
    /// Number of objects out, or -1 (with an error logged) when there is no pool.
    int GetPoolActiveCount(const std::string& _GoName);
    /// Every object the pool has handed out; empty (with an error logged) when there is
    /// no pool.
    std::vector<engine::GameObject*> GetAllGo(const std::string& _GoName);
    /// The pool's template, or null (silently) when there is no pool.
    const engine::GameObject* GetPreObj(const std::string& _GoName);

    /// The pool of a name (as passed, without "Pool"), or null. Does not log.
    SpawnPool* FindPool(const std::string& _GoName) const;

    std::string uuid;

    /// The configured fields (Fields.h).
    template <class F>
    static void Fields(F&& field) {
        field("uuid", &QPoolSingleton::uuid, engine::kFieldUnused);
    }
    void Configure(const engine::ConfigFields& fields) override;

private:
    /// The pool of a name, or null with the error "没有叫:" + name + "的对象".
    SpawnPool* PoolOrLog(const std::string& _GoName) const;
    void CreatePool(const std::string& _GoName, int _MaxCount, const engine::GameObject* _Template,
                    engine::Transform* _Parent, bool _IsAutoHide, float _AutoHideTimer);

    engine::Ref<engine::GameObject> _go;
    std::map<std::string, engine::Ref<SpawnPool>> _dicSpawn;
};
