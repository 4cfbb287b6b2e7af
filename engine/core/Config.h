// Configured fields of a component as read from a prefab or scene file, with the place in
// the file for error messages, and references to other objects resolved by the loader.
#pragma once

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

/// A field of the wrong shape; the message names the file, the place and the field.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void from_json(const nlohmann::json& j, Vector2& v) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3 || !j[0].is_number() || !j[1].is_number())
        throw nlohmann::json::type_error::create(302, "expected [x, y]", &j);
    v = {j[0].get<float>(), j[1].get<float>()};  // a third (z) value is ignored
}
inline void to_json(nlohmann::json& j, const Vector2& v) {
    j = nlohmann::json::array({v.x, v.y});
}

inline void from_json(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        if (!Color::FromHex(j.get_ref<const std::string&>().c_str(), c))
            throw nlohmann::json::type_error::create(302, "expected a colour \"#RRGGBB[AA]\"", &j);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw nlohmann::json::type_error::create(302, "expected [r, g, b, a] or \"#RRGGBB\"", &j);
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
         j.size() == 4 ? j[3].get<float>() : 1.0f};
}
inline void to_json(nlohmann::json& j, const Color& c) {
    j = nlohmann::json::array({c.r, c.g, c.b, c.a});
}

class ConfigFields {
public:
    /// Resolves a reference text (an object path in the file, or a prefab path) to an object.
    using Resolver = std::function<GameObject*(const std::string&)>;

    ConfigFields(const nlohmann::json& fields, std::string where, Resolver resolver = {})
        : json_(fields), where_(std::move(where)), resolver_(std::move(resolver)) {}

    bool Has(const char* key) const { return json_.is_object() && json_.contains(key); }

    /// Reads `key` into `out` when present; leaves `out` as it is otherwise.
    template <class T>
    void Get(const char* key, T& out) const {
        if (!Has(key)) return;
        used_.insert(key);
        try {
            out = json_.at(key).get<T>();
        } catch (const nlohmann::json::exception& e) {
            throw ConfigError(where_ + ": field \"" + key + "\": " + e.what());
        }
    }
    /// A reference to another object, resolved by the loader; nullptr when absent.
    GameObject* Object(const char* key) const;
    /// A list of references.
    std::vector<GameObject*> Objects(const char* key) const;

    const nlohmann::json& json() const { return json_; }
    const std::string& where() const { return where_; }
    /// Keys present in the file that no Get/Object call read.
    std::vector<std::string> UnusedKeys() const;
    /// Marks a key as read (for fields read straight from json()).
    void MarkUsed(const char* key) const { used_.insert(key); }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw ConfigError(where_ + ": field \"" + key + "\": " + what);
    }

private:
    const nlohmann::json& json_;
    std::string where_;
    Resolver resolver_;
    mutable std::set<std::string> used_;
};

}  // namespace engine
