// StateDump: the JSON that --dump-state writes. Every part that has state worth checking
// registers a named contributor; the dump holds one member per contributor.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class StateDump {
public:
    using Contributor = std::function<nlohmann::json()>;

    /// Adds (or replaces) the member `name`, computed by `fn` when a dump is made.
    static void Register(const std::string& name, Contributor fn);
    static void Unregister(const std::string& name);
    /// Every member, contributors in name order. A contributor that throws gives null and a
    /// logged error.
    static nlohmann::json Collect();
    /// Writes Collect() to `path`. False (logged) when the file cannot be written.
    static bool Write(const std::string& path);
};

namespace detail {
struct StateDumpRegistrar {
    StateDumpRegistrar(const char* name, StateDump::Contributor fn) {
        StateDump::Register(name, std::move(fn));
    }
};
}  // namespace detail

}  // namespace engine
