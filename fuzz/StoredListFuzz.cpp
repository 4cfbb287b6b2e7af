// Fuzz target: the stored XML list and JSON object readers, and URL unescaping. Whatever
// the list reader accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/storage/QIOHelper.h"
#include "framework/storage/StateStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    using Xml = StateXml<std::vector<std::string>>;
    if (auto list = Xml::Read(text, error)) {
        // Whatever was read is written again and reads back the same, to the byte.
        std::string again;
        auto written = Xml::Write(*list, again);
        if (!written) std::abort();
        auto back = Xml::Read(*written, again);
        if (!back || *back != *list) std::abort();
    }
    (void)QIOHelper::DeserializeObject<std::vector<std::string>>(text);
    (void)QIOHelper::UrlDecode(text);
    return 0;
}
