// The libcurl function table, opened on first use (desktop only).
#ifndef __EMSCRIPTEN__
#include "engine/net/CurlLibrary.h"

#include "engine/platform/SharedLibrary.h"

namespace engine::curl {

// Fills one table of libcurl function pointers on the first call and hands the same pointer to
// later callers. The static local's initializer runs once even if threads call together, so a
// failed load is remembered too: later calls return null without another attempt.
const Functions* Get() {
    static const Functions* loaded = []() -> const Functions* {
        static SharedLibrary library("libcurl.so.4");  // never closed (a SharedLibrary never is)
        static Functions f{};
        // The chain stops at the first symbol that does not bind, and the whole table is then
        // withheld, so a caller holding a non-null pointer never meets an unfilled entry.
        const bool ok = library.Bind(f.global_init, "curl_global_init") &&
                        library.Bind(f.multi_init, "curl_multi_init") &&
                        library.Bind(f.multi_cleanup, "curl_multi_cleanup") &&
                        library.Bind(f.multi_add_handle, "curl_multi_add_handle") &&
                        library.Bind(f.multi_remove_handle, "curl_multi_remove_handle") &&
                        library.Bind(f.multi_perform, "curl_multi_perform") &&
                        library.Bind(f.multi_info_read, "curl_multi_info_read") &&
                        library.Bind(f.easy_init, "curl_easy_init") &&
                        library.Bind(f.easy_cleanup, "curl_easy_cleanup") &&
                        library.Bind(f.easy_setopt, "curl_easy_setopt") &&
                        library.Bind(f.easy_getinfo, "curl_easy_getinfo") &&
                        library.Bind(f.easy_strerror, "curl_easy_strerror");
        if (!ok) return nullptr;
        // Runs before the pointer is first returned, so no caller can create a handle ahead of
        // libcurl's global setup.
        f.global_init(CURL_GLOBAL_DEFAULT);
        return &f;
    }();
    return loaded;
}

}  // namespace engine::curl
#endif
