// Opening a system library by its soname on first use.
#include "engine/platform/SharedLibrary.h"

#include "engine/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

// Loads the library at most once: tried_ remembers a failed attempt, so later calls return false
// without searching or warning again. Each lookup goes through Open first, and a failure of either
// leaves its reason in error_.
bool SharedLibrary::Open() {
    if (handle_) return true;
    if (tried_) return false;
    tried_ = true;
#ifndef __EMSCRIPTEN__
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may return null, and a std::string must not be built from null.
        const char* why = dlerror();
        error_ = why ? why : "not found";
        Log::Warning(std::string("cannot load ") + soname_ + ": " + error_);
    }
#else
    error_ = "no shared libraries in the browser";
#endif
    return handle_ != nullptr;
}

void* SharedLibrary::Find(const char* name) {
    if (!Open()) return nullptr;
#ifndef __EMSCRIPTEN__
    if (void* fn = dlsym(handle_, name)) return fn;
    error_ = std::string(name) + " is missing";
    Log::Warning(std::string("cannot load ") + soname_ + ": " + error_);
#else
    (void)name;
#endif
    return nullptr;
}

}  // namespace engine
