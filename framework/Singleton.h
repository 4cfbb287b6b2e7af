// Singleton<T>: the base of plain classes that exist once per process, made on first
// access through the class's private parameterless constructor.
//
//   class QEventSingleton : public Singleton<QEventSingleton> {
//       friend class Singleton<QEventSingleton>;
//       QEventSingleton() = default;
//   };
#pragma once

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

/// Raised by Singleton<T>::Instance() when T has no private parameterless constructor.
class SingletonError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace singleton_detail {
/// Forgets every plain singleton made so far (each test starts from none).
std::vector<std::function<void()>>& Resets();
}  // namespace singleton_detail

/// Destroys every plain singleton, so that the next access builds a fresh one. The game
/// never calls this: singletons live for the process. Tests call it between cases.
void ResetSingletonsForTests();

template <class T>
class Singleton {
public:
    /// The one T, constructed on first access. Raises SingletonError("没有私有的构造方法")
    /// when T's parameterless constructor is public (it must be private, for T alone).
    static T* Instance() {
        if (_instance) return _instance;
        if constexpr (std::is_default_constructible_v<T>) {
            throw SingletonError("没有私有的构造方法");
        } else {
            _instance = new T();
            singleton_detail::Resets().push_back([] {
                delete _instance;
                _instance = nullptr;
            });
            return _instance;
        }
    }
    /// True once the instance exists (does not create it).
    static bool HasInstance() { return _instance != nullptr; }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    inline static T* _instance = nullptr;
};
