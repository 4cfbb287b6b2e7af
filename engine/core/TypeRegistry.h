// The registry of the system's own component types: type name -> constructor. Prefab and
// scene files name components by these names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

/// A key of its own for every type that needs only the type's declaration, so a caller can
/// name a component type it does not include (a screen opening another screen). A registered
/// component's key leads back to its type through TypeRegistry::TypeOfKey.
template <class T>
struct TypeKey {
    static inline const char tag = 0;
};
template <class T>
const void* TypeKeyOf() {
    return &TypeKey<T>::tag;
}

class TypeRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static TypeRegistry& Instance();
    void Register(const std::string& name, Factory factory);
    /// A new component of the named type, or nullptr if the name is unknown.
    std::unique_ptr<Component> Create(const std::string& name) const;
    bool Has(const std::string& name) const { return factories_.count(name) != 0; }
    /// Every registered name, sorted.
    std::vector<std::string> Names() const;
    /// Files a registered type under its TypeKeyOf key.
    void RegisterKey(const void* key, std::type_index type);
    /// The registered type of a TypeKeyOf key; empty for a type never registered.
    std::optional<std::type_index> TypeOfKey(const void* key) const;

private:
    std::map<std::string, Factory> factories_;
    std::map<const void*, std::type_index> keys_;
};

namespace detail {
struct TypeRegistrar {
    TypeRegistrar(const char* name, TypeRegistry::Factory f) {
        TypeRegistry::Instance().Register(name, std::move(f));
    }
    TypeRegistrar(const char* name, TypeRegistry::Factory f, const void* key,
                  std::type_index type) {
        TypeRegistry::Instance().Register(name, std::move(f));
        TypeRegistry::Instance().RegisterKey(key, type);
    }
};
}  // namespace detail

}  // namespace engine

#define BS_REGISTER_CAT2(a, b) a##b
#define BS_REGISTER_CAT(a, b) BS_REGISTER_CAT2(a, b)
/// Registers a component type under its class name. Put it in the type's .cpp file.
#define BS_REGISTER_COMPONENT(Type)                                                 \
    static ::engine::detail::TypeRegistrar BS_REGISTER_CAT(bsRegistrar_, __LINE__)( \
        #Type, [] { return std::unique_ptr<::engine::Component>(new Type()); },     \
        ::engine::TypeKeyOf<Type>(), std::type_index(typeid(Type)))
