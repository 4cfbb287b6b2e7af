// Fuzz target: the preference store opening an arbitrary file as prefs.sqlite (a damaged or
// hostile store), reading every value, and writing a purchase into it. It must report and
// go on, never crash; whatever it keeps must read back.
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    // One folder per process, emptied for every input; in memory where the system has it.
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        return base / ("ballstream-prefstore-fuzz-" + std::to_string(::getpid()));
    }();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::ofstream(dir / engine::PrefStore::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        engine::PrefStore store(dir.string());
        (void)store.AllValuesJson();
        (void)store.GetInt("playerStar", 1);
        (void)store.GetString("上次签到时间");
        const bool kept = store.Transaction([&] {
            store.SetInt("playerStar", 300);
            store.SetString("pointList", "skin1");
        });
        if (kept && store.GetInt("playerStar") != 300) std::abort();
    }
    std::filesystem::remove_all(dir, ec);
    return 0;
}
