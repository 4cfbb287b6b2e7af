// MonoSingleton<T>: the base of components that exist once per process. Instance() finds
// the one in the scene or builds an object named after the class and attaches it.
//
//   class GameMain : public MonoSingleton<GameMain> { BS_COMPONENT(GameMain) ... };
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

template <class T>
class MonoSingleton : public engine::Component {
public:
    /// The T component of the loaded scene. Finds it when none is held (or the one held was
    /// destroyed); with two or more active ones logs "该类型存在不止一个" and keeps the first;
    /// with none, attaches a new T to the active object named after the class (creating
    /// that object at the root if absent) and marks it to survive scene changes. Never
    /// returns null while a runtime exists.
    static T* Instance() {
        if (T* held = _instance.get()) return held;
        engine::Scene& scene = engine::Runtime::Current().scene();
        _instance = scene.FindObjectOfType<T>();
        if (scene.FindObjectsOfType<T>().size() >= 2) {
            engine::Log::Info("该类型存在不止一个");
            return _instance.get();
        }
        if (!_instance) {
            const char* name = T::StaticTypeName();
            engine::GameObject* go = scene.Find(name);
            if (!go) go = scene.CreateObject(name);
            _instance = go->AddComponent<T>();
            scene.DontDestroyOnLoad(go);
        }
        return _instance.get();
    }

protected:
    MonoSingleton() = default;
    MonoSingleton(const MonoSingleton& o) : engine::Component(o) {}

private:
    inline static engine::Ref<T> _instance;
};
