// The registry of the system's own component types: type name -> constructor. Prefab and
// scene files name components by these names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;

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

private:
    std::map<std::string, Factory> factories_;
};

namespace detail {
struct TypeRegistrar {
    TypeRegistrar(const char* name, TypeRegistry::Factory f) {
        TypeRegistry::Instance().Register(name, std::move(f));
    }
};
}  // namespace detail

}  // namespace engine

#define BS_REGISTER_CAT2(a, b) a##b
#define BS_REGISTER_CAT(a, b) BS_REGISTER_CAT2(a, b)
/// Registers a component type under its class name. Put it in the type's .cpp file.
#define BS_REGISTER_COMPONENT(Type)                                                 \
    static ::engine::detail::TypeRegistrar BS_REGISTER_CAT(bsRegistrar_, __LINE__)( \
        #Type, [] { return std::unique_ptr<::engine::Component>(new Type()); })
