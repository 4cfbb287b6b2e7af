// Fuzz target: the input script reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/InputScript.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    engine::InputScript script;
    std::string error;
    script.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
    return 0;
}
