// QEventSingleton: the process-wide bus of named notifications, with four independent
// tables of handlers (no argument; sender and event arguments; one float; one string).
//
//   auto* bus = QEventSingleton::Instance();
//   bus->AddEvent(EventName::CoinsNumShow, this, &InGameUICtr::CoinsNumShow);
//   bus->RunEvent(EventName::CoinsNumShow);
//   bus->RunEvent(EventName::ShowBuffTime, 1.0f);
//
// The kind of a handler follows the method's signature: void(), void(engine::Object*,
// const QEventArgs&), void(float) or void(const std::string&).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "framework/EventName.h"
#include "framework/Singleton.h"

/// The event-argument object of the sender kind. No event of the game uses that kind;
/// listeners that need data derive from this and cast.
class QEventArgs {
public:
    virtual ~QEventArgs() = default;
    static const QEventArgs& Empty() {
        static const QEventArgs empty;
        return empty;
    }
};

/// A handler of the bus: a method bound to its receiving object (or a free function).
/// Two actions are equal when they name the same receiver and the same method, so the
/// action made for AddEvent can be made again for RemoveEvent. A receiver that is a
/// runtime object (a component) is watched: once the runtime has destroyed it, the action
/// is skipped instead of calling into freed memory.
template <class... Args>
class QAction {
public:
    QAction() = default;

    template <class C, class M>
    QAction(C* target, void (M::*method)(Args...)) {
        static_assert(std::is_base_of_v<M, C>, "the method must belong to the receiver's class");
        M* receiver = target;
        call_ = [receiver, method](Args... args) { (receiver->*method)(args...); };
        Identify(target, method);
    }
    template <class C, class M>
    QAction(const C* target, void (M::*method)(Args...) const) {
        static_assert(std::is_base_of_v<M, C>, "the method must belong to the receiver's class");
        const M* receiver = target;
        call_ = [receiver, method](Args... args) { (receiver->*method)(args...); };
        Identify(target, method);
    }
    explicit QAction(void (*function)(Args...)) {
        call_ = function;
        Identify(static_cast<const void*>(nullptr), function);
    }

    /// True when the action is bound to something.
    explicit operator bool() const { return static_cast<bool>(call_); }
    /// True once a watched receiver has been destroyed by the runtime.
    bool Expired() const { return watchesLife_ && life_.expired(); }
    /// Calls the method unless its receiver is gone.
    void operator()(Args... args) const {
        if (call_ && !Expired()) call_(args...);
    }
    bool operator==(const QAction& o) const {
        if (!methodType_ || !o.methodType_) return !methodType_ && !o.methodType_;
        return target_ == o.target_ && *methodType_ == *o.methodType_ &&
               sameMethod_(method_.get(), o.method_.get());
    }

private:
    template <class C, class P>
    void Identify(C* target, P method) {
        if constexpr (std::is_polymorphic_v<C>) {
            // The most derived address, so a receiver seen through a base class is the same.
            target_ = target ? dynamic_cast<const void*>(target) : nullptr;
        } else {
            target_ = static_cast<const void*>(target);
        }
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            if (target) {
                life_ = target->LifeToken();
                watchesLife_ = true;
            }
        }
        method_ = std::make_shared<P>(method);
        methodType_ = &typeid(P);
        sameMethod_ = [](const void* a, const void* b) {
            return *static_cast<const P*>(a) == *static_cast<const P*>(b);
        };
    }

    std::function<void(Args...)> call_;
    const void* target_ = nullptr;
    std::shared_ptr<const void> method_;  ///< a copy of the method pointer, for identity
    const std::type_info* methodType_ = nullptr;
    bool (*sameMethod_)(const void*, const void*) = nullptr;
    std::weak_ptr<const char> life_;
    bool watchesLife_ = false;
};

class QEventSingleton : public Singleton<QEventSingleton> {
public:
    using NoParAction = QAction<>;
    using HandlerAction = QAction<engine::Object*, const QEventArgs&>;
    using FloatAction = QAction<float>;
    using StrAction = QAction<const std::string&>;

    /// Creates the four tables anew, empty; earlier subscriptions are dropped.
    void Init();
    /// Empties the four tables (names and handlers).
    void End();

    /// Appends the handler to its kind's list for the name (no duplicate check: a handler
    /// added twice runs twice).
    void AddEvent(const std::string& _EventName, const NoParAction& _Action);
    void AddEvent(const std::string& _EventName, const HandlerAction& _Action);
    void AddEvent(const std::string& _EventName, const FloatAction& _Action);
    void AddEvent(const std::string& _EventName, const StrAction& _Action);
    template <class C, class M, class... A>
    void AddEvent(const std::string& _EventName, C* _Target, void (M::*_Method)(A...)) {
        AddEvent(_EventName, QAction<A...>(_Target, _Method));
    }
    template <class C, class M, class... A>
    void AddEvent(const std::string& _EventName, const C* _Target, void (M::*_Method)(A...) const) {
        AddEvent(_EventName, QAction<A...>(_Target, _Method));
    }

    /// Removes the last occurrence of the handler from its kind's list; the name stays
    /// registered even when its list becomes empty. Logs an error for an unknown name.
    void RemoveEvent(const std::string& _EventName, const NoParAction& _Action);
    void RemoveEvent(const std::string& _EventName, const HandlerAction& _Action);
    void RemoveEvent(const std::string& _EventName, const FloatAction& _Action);
    void RemoveEvent(const std::string& _EventName, const StrAction& _Action);
    template <class C, class M, class... A>
    void RemoveEvent(const std::string& _EventName, C* _Target, void (M::*_Method)(A...)) {
        RemoveEvent(_EventName, QAction<A...>(_Target, _Method));
    }
    template <class C, class M, class... A>
    void RemoveEvent(const std::string& _EventName, const C* _Target,
                     void (M::*_Method)(A...) const) {
        RemoveEvent(_EventName, QAction<A...>(_Target, _Method));
    }

    /// No-argument kind only: empties the name's list, keeping the name registered.
    void RemoveTheEventAllAction(const std::string& _EventName);

    /// Calls every handler of the name's list in subscription order, walking the list as
    /// it stood when the raise began. Logs an error for a name never subscribed in that
    /// kind; an empty list is silent. Handlers run on the caller's stack; an exception
    /// thrown by a handler stops the walk (the later handlers of this raise are skipped)
    /// and is caught and logged here, since no exception may cross the bus.
    void RunEvent(const std::string& _EventName);
    void RunEvent(const std::string& _EventName, engine::Object* _Go, const QEventArgs& _Value);
    void RunEvent(const std::string& _EventName, float _Value);
    void RunEvent(const std::string& _EventName, const std::string& _Value);

    /// No-argument kind only: the name's handlers combined into one callable (calling it
    /// walks the list as it is now), or an empty function with an error logged when the
    /// name is unknown or its list is empty.
    std::function<void()> GetEvent(const std::string& _EventName);

private:
    friend class Singleton<QEventSingleton>;
    QEventSingleton() = default;

    /// A name's handlers. A raise walks the list it holds; changing a list that a raise is
    /// walking gives the name a changed copy, so that raise goes on over the list as it stood
    /// when it began, and a raise itself copies nothing.
    template <class Action>
    using List = std::shared_ptr<std::vector<Action>>;
    template <class Action>
    using Table = std::map<std::string, List<Action>, std::less<>>;
    /// The name's list, ready to change (a fresh copy while a raise walks it).
    template <class Action>
    static std::vector<Action>& Writable(List<Action>& list);

    template <class Action>
    static void Add(Table<Action>& table, const std::string& name, const Action& action);
    template <class Action>
    static void Remove(Table<Action>& table, const std::string& name, const Action& action);

    Table<NoParAction> _dicNoParEvent;
    Table<HandlerAction> _dicHandlerEvent;
    Table<FloatAction> _dicFloatEvent;
    Table<StrAction> _dicStrEvent;
};
