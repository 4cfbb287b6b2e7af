// The registry of state contributors and the writing of the dump.
#include "engine/app/StateDump.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"

namespace engine {

static std::map<std::string, StateDump::Contributor>& Contributors() {
    static std::map<std::string, StateDump::Contributor> all;
    return all;
}

void StateDump::Register(const std::string& name, Contributor fn) {
    Contributors()[name] = std::move(fn);
}
void StateDump::Unregister(const std::string& name) {
    Contributors().erase(name);
}

nlohmann::json StateDump::Collect() {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, fn] : Contributors()) {
        try {
            out[name] = fn();
        } catch (const std::exception& e) {
            Log::Error("state dump: " + name + ": " + e.what());
            out[name] = nullptr;
        }
    }
    return out;
}

bool StateDump::Write(const std::string& path) {
    // A stored text that is not valid UTF-8 must not stop the dump.
    std::string text = Collect().dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += "\n";
    std::string why;
    if (!OutputFile::Write(path, text, why)) {
        Log::Error("state dump: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

}  // namespace engine
