// QSaveSingleton: builds the registry of data caches from the registration table and
// walks it.
#include "framework/storage/QSaveSingleton.h"

#include "engine/core/Log.h"

namespace {
// Collects one factory per cache class, then creates the caches and passes load and save calls on
// to them. The table is a function-local static, so it exists by the first Register call,
// whichever .cpp file's static registrar runs first.
std::vector<QSaveSingleton::Registration>& Table() {
    static std::vector<QSaveSingleton::Registration> table;
    return table;
}
}  // namespace

void QSaveSingleton::Register(std::type_index type, std::string name, Factory create) {
    for (const Registration& r : Table())
        if (r.type == type) return;
    Table().push_back({type, std::move(name), std::move(create)});
}

const std::vector<QSaveSingleton::Registration>& QSaveSingleton::Registrations() {
    return Table();
}

QSaveSingleton::QSaveSingleton() {
    // A one-time snapshot: a class registered after this point gets no instance here and is
    // neither walked nor counted.
    const auto& table = Table();
    _lenth = static_cast<int>(table.size());
    for (const Registration& r : table) _dicAllData.emplace_back(r.type, r.create());
}

void QSaveSingleton::LoadLocalData() {
    for (auto& entry : _dicAllData) entry.second->Loading();
}

void QSaveSingleton::SaveData() {
    for (auto& entry : _dicAllData) entry.second->Save();
}

void QSaveSingleton::SaveData(std::type_index _Type) {
    for (auto& entry : _dicAllData) {
        if (entry.first == _Type) {
            entry.second->Save();
            return;
        }
    }
    engine::Log::Error("没有该类型");
}
