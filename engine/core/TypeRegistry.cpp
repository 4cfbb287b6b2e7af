// The component type registry.
#include "engine/core/TypeRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

// Holds two process-wide maps, one from a type's name to its factory and one from its key to its
// type_index; static registrars fill them and lookups read them. The instance is built on first
// use, so a registrar in another source file can run before this file's statics are set up.
TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Register(const std::string& name, Factory factory) {
    if (factories_.count(name)) Log::Warning("component type registered twice: " + name);
    // After the warning, the later factory replaces the earlier one.
    factories_[name] = std::move(factory);
}

std::unique_ptr<Component> TypeRegistry::Create(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, f] : factories_) out.push_back(name);
    return out;
}

void TypeRegistry::RegisterKey(const void* key, std::type_index type) {
    keys_.insert_or_assign(key, type);
}

std::optional<std::type_index> TypeRegistry::TypeOfKey(const void* key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
