// SharedLibrary: a system library opened when the game first needs it instead of being linked
// into the program, so that neither it nor the libraries it pulls in are loaded at start-up
// (libcurl with its TLS stack; SDL_mixer with the codecs Debian links into it, of which the
// game plays WAV and Ogg Vorbis). It is always opened by its fixed soname through the system's
// loader search, never by a path from outside input.
//
//   static SharedLibrary curl("libcurl.so.4");
//   CURL* (*init)() = nullptr;
//   if (curl.Bind(init, "curl_easy_init")) ...
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname) : soname_(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    /// Kept open for the rest of the process: the functions bound from it stay valid.
    ~SharedLibrary() = default;

    /// Opens the library the first time; false (with a warning, once) when it cannot.
    bool Open();
    /// Looks `name` up in the (opened) library into `fn`; false (with a warning) and `fn`
    /// null when the library or the function is missing.
    template <class Fn>
    bool Bind(Fn*& fn, const char* name) {
        fn = reinterpret_cast<Fn*>(Find(name));
        return fn != nullptr;
    }
    const char* soname() const { return soname_; }
    /// Why the last Open or Bind failed ("" when none did).
    const std::string& error() const { return error_; }

private:
    void* Find(const char* name);
    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

}  // namespace engine
