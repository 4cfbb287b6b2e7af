// Fuzz target: the row table, key-value and text table readers on arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/data/GameDateLoad.h"
#include "framework/data/ImportDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    if (lines.empty()) return 0;
    (void)ImportDate::GetDate(lines);
    (void)ImportDate::GetTexts(lines, "fuzz");
    static GameDateLoad loader;  // a detached component: the readers touch no scene
    (void)loader.GetInfoToltal(lines[0], lines);
    return 0;
}
