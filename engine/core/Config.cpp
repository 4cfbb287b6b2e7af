// Reference fields of configured components.
#include "engine/core/Config.h"

namespace engine {

// Turns reference texts into objects through the loader's resolver and lists the keys nobody read.
// Both lookups record the key in `used_` before checking its value, so UnusedKeys is meaningful
// only after the component has read its fields. Bad values end in Fail, which throws, so the code
// after each check can rely on it.
GameObject* ConfigFields::Object(const char* key) const {
    if (!Has(key)) return nullptr;
    used_.insert(key);
    const auto& v = json_.at(key);
    if (v.is_null()) return nullptr;
    if (!v.is_string()) Fail(key, "expected a reference text");
    if (!resolver_) Fail(key, "references cannot be resolved here");
    GameObject* go = resolver_(v.get<std::string>());
    if (!go) Fail(key, "nothing found at \"" + v.get<std::string>() + "\"");
    return go;
}

std::vector<GameObject*> ConfigFields::Objects(const char* key) const {
    std::vector<GameObject*> out;
    if (!Has(key)) return out;
    used_.insert(key);
    const auto& v = json_.at(key);
    if (!v.is_array()) Fail(key, "expected a list of reference texts");
    for (const auto& item : v) {
        // Unlike in Object, a null is an error here, so the list has no empty entries.
        if (!item.is_string()) Fail(key, "expected a reference text");
        GameObject* go = resolver_ ? resolver_(item.get<std::string>()) : nullptr;
        if (!go) Fail(key, "nothing found at \"" + item.get<std::string>() + "\"");
        out.push_back(go);
    }
    return out;
}

std::vector<std::string> ConfigFields::UnusedKeys() const {
    std::vector<std::string> out;
    if (!json_.is_object()) return out;
    for (auto it = json_.begin(); it != json_.end(); ++it)
        if (!used_.count(it.key())) out.push_back(it.key());
    return out;
}

}  // namespace engine
