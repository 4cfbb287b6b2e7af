// QSaveSingleton: the registry of data caches. Every IQDataCache class registered with
// BS_REGISTER_DATA_CACHE gets one instance when the singleton is built; the registry asks
// them all to load, and all or one of them to save.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/Singleton.h"
#include "framework/storage/IQDataCache.h"

class QSaveSingleton : public Singleton<QSaveSingleton> {
    friend class Singleton<QSaveSingleton>;

public:
    using Factory = std::function<std::unique_ptr<IQDataCache>()>;
    struct Registration {
        std::type_index type;
        std::string name;
        Factory create;
    };

    /// Adds a data-cache class to the table the registry is built from (in this order).
    /// A class registered twice keeps its first entry.
    static void Register(std::type_index type, std::string name, Factory create);
    /// Every registered data-cache class, in registration order.
    static const std::vector<Registration>& Registrations();

    /// Calls Loading() on every cache, in registry order. An exception from a cache stops
    /// the walk and reaches the caller.
    void LoadLocalData();
    /// Same as LoadLocalData().
    void LoadingData() { LoadLocalData(); }
    /// Calls Save() on every cache, in registry order.
    void SaveData();
    /// Calls Save() on the cache of class `_Type`; logs "没有该类型" if there is none.
    void SaveData(std::type_index _Type);
    template <class T>
    void SaveData() {
        SaveData(std::type_index(typeid(T)));
    }

    /// The one instance of data-cache class T, or nullptr if T is not registered.
    template <class T>
    T* GetCache() const {
        for (const auto& entry : _dicAllData)
            if (entry.first == std::type_index(typeid(T)))
                return static_cast<T*>(entry.second.get());
        return nullptr;
    }
    /// How many data-cache classes were found when the registry was built.
    int lenth() const { return _lenth; }

private:
    QSaveSingleton();

    /// Insertion-ordered: the order of every walk.
    std::vector<std::pair<std::type_index, std::unique_ptr<IQDataCache>>> _dicAllData;
    int _lenth = 0;
};

namespace qsave_detail {
struct CacheRegistrar {
    CacheRegistrar(std::type_index type, const char* name, QSaveSingleton::Factory create) {
        QSaveSingleton::Register(type, name, std::move(create));
    }
};
}  // namespace qsave_detail

#define BS_DATA_CACHE_CAT2(a, b) a##b
#define BS_DATA_CACHE_CAT(a, b) BS_DATA_CACHE_CAT2(a, b)
/// Registers an IQDataCache class (with a public parameterless constructor). Put it in the
/// class's .cpp file.
#define BS_REGISTER_DATA_CACHE(Type)                                                 \
    static ::qsave_detail::CacheRegistrar BS_DATA_CACHE_CAT(bsDataCache_, __LINE__)( \
        std::type_index(typeid(Type)), #Type,                                        \
        [] { return std::unique_ptr<IQDataCache>(new Type()); })
