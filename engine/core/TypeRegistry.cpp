// The component type registry.
#include "engine/core/TypeRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

// Maps component type names to factories in one shared registry. The function-local static is
// built on first use, so registrars in different source files can run in any order.
TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Register(const std::string& name, Factory factory) {
    // A duplicate name only warns; the later factory replaces the earlier one.
    if (factories_.count(name)) Log::Warning("component type registered twice: " + name);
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

}  // namespace engine
