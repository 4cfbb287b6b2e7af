// The event bus: subscription, removal and raising in the four handler tables.
#include "framework/QEventSingleton.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace {

std::string NotRegistered(const std::string& name, const char* what) {
    return "没有注册过事件：" + name + "," + what;
}

// Walks the list as it stood when the raise began (the table hands a changed copy to anyone who
// changes it meanwhile), so that handlers that subscribe or unsubscribe during the raise change
// only later raises. A thrown exception ends the walk: the remaining handlers of this raise are
// not called, as when a handler fails in a multicast call, but the exception stops here so that
// the raiser goes on.
template <class Action, class... Values>
void Walk(const std::string& name, const std::vector<Action>& list, Values&&... values) {
    for (const Action& action : list) {
        try {
            action(values...);
        } catch (const std::exception& e) {
            engine::Log::Error("事件处理出错：" + name + "," + e.what());
            return;
        } catch (...) {
            engine::Log::Error("事件处理出错：" + name);
            return;
        }
    }
}

template <class Table, class... Values>
void Run(const Table& table, const std::string& name, Values&&... values) {
    auto it = table.find(name);
    if (it == table.end()) {
        engine::Log::Error(NotRegistered(name, "不能运行"));
        return;
    }
    if (!it->second || it->second->empty()) return;
    const auto list = it->second;  // held for the walk: a change meanwhile makes a copy
    Walk(name, *list, std::forward<Values>(values)...);
}

}  // namespace

void QEventSingleton::Init() {
    _dicNoParEvent = {};
    _dicHandlerEvent = {};
    _dicFloatEvent = {};
    _dicStrEvent = {};
}

void QEventSingleton::End() {
    _dicNoParEvent.clear();
    _dicHandlerEvent.clear();
    _dicFloatEvent.clear();
    _dicStrEvent.clear();
}

template <class Action>
std::vector<Action>& QEventSingleton::Writable(List<Action>& list) {
    if (!list)
        list = std::make_shared<std::vector<Action>>();
    else if (list.use_count() > 1)
        list = std::make_shared<std::vector<Action>>(*list);
    return *list;
}

template <class Action>
void QEventSingleton::Add(Table<Action>& table, const std::string& name, const Action& action) {
    Writable(table[name]).push_back(action);
}

template <class Action>
void QEventSingleton::Remove(Table<Action>& table, const std::string& name, const Action& action) {
    auto it = table.find(name);
    if (it == table.end()) {
        engine::Log::Error(NotRegistered(name, "不能移除"));
        return;
    }
    if (!it->second) return;
    const auto& current = *it->second;
    auto last = std::find(current.rbegin(), current.rend(), action);
    if (last == current.rend()) return;
    const auto at = std::distance(current.begin(), std::next(last).base());
    auto& list = Writable(it->second);
    list.erase(list.begin() + at);
}

void QEventSingleton::AddEvent(const std::string& _EventName, const NoParAction& _Action) {
    Add(_dicNoParEvent, _EventName, _Action);
}
void QEventSingleton::AddEvent(const std::string& _EventName, const HandlerAction& _Action) {
    Add(_dicHandlerEvent, _EventName, _Action);
}
void QEventSingleton::AddEvent(const std::string& _EventName, const FloatAction& _Action) {
    Add(_dicFloatEvent, _EventName, _Action);
}
void QEventSingleton::AddEvent(const std::string& _EventName, const StrAction& _Action) {
    Add(_dicStrEvent, _EventName, _Action);
}

void QEventSingleton::RemoveEvent(const std::string& _EventName, const NoParAction& _Action) {
    Remove(_dicNoParEvent, _EventName, _Action);
}
void QEventSingleton::RemoveEvent(const std::string& _EventName, const HandlerAction& _Action) {
    Remove(_dicHandlerEvent, _EventName, _Action);
}
void QEventSingleton::RemoveEvent(const std::string& _EventName, const FloatAction& _Action) {
    Remove(_dicFloatEvent, _EventName, _Action);
}
void QEventSingleton::RemoveEvent(const std::string& _EventName, const StrAction& _Action) {
    Remove(_dicStrEvent, _EventName, _Action);
}

void QEventSingleton::RemoveTheEventAllAction(const std::string& _EventName) {
    auto it = _dicNoParEvent.find(_EventName);
    if (it == _dicNoParEvent.end()) {
        engine::Log::Error(NotRegistered(_EventName, "不能移除"));
        return;
    }
    if (it->second) Writable(it->second).clear();
}

void QEventSingleton::RunEvent(const std::string& _EventName) {
    Run(_dicNoParEvent, _EventName);
}

void QEventSingleton::RunEvent(const std::string& _EventName, engine::Object* _Go,
                               const QEventArgs& _Value) {
    Run(_dicHandlerEvent, _EventName, _Go, _Value);
}

void QEventSingleton::RunEvent(const std::string& _EventName, float _Value) {
    Run(_dicFloatEvent, _EventName, _Value);
}

void QEventSingleton::RunEvent(const std::string& _EventName, const std::string& _Value) {
    Run(_dicStrEvent, _EventName, _Value);
}

std::function<void()> QEventSingleton::GetEvent(const std::string& _EventName) {
    auto it = _dicNoParEvent.find(_EventName);
    if (it == _dicNoParEvent.end() || !it->second || it->second->empty()) {
        engine::Log::Error(NotRegistered(_EventName, "不能运行"));
        return {};
    }
    // The combined handler holds the list as it is now, like a delegate taken from the
    // table: later subscriptions do not change it.
    return [name = _EventName, list = it->second] { Walk(name, *list); };
}
