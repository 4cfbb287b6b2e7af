// Fuzz target: the prefab and scene loader on arbitrary text. It must report errors, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/res/PrefabLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto tree = engine::PrefabLoader::FromText(text, "fuzz.json", &error);
    return 0;
}
