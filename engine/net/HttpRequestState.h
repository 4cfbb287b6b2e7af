// The state of one HTTP request, shared by the handles and the client's transfer backend
// (libcurl on the desktop, the browser's fetch in the WebAssembly build).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {
class HttpClient;
namespace detail {

struct HttpRequestState {
    std::string url;
    void* transfer = nullptr;     ///< the backend's transfer (CURL* or emscripten_fetch_t*)
    HttpClient* owner = nullptr;  ///< while in flight
    bool done = false;
    bool finished = false;  ///< browser: the transfer ended, Poll has not taken it yet
    bool bodyTooLarge = false;
    size_t maxBody = 0;
    int status = 0;
    std::string body;
    std::string error;
    char errorBuffer[256] = {};  ///< curl's error text (CURL_ERROR_SIZE)
};

/// True for http:// and https:// URLs (any case).
bool IsHttpUrl(const std::string& url);

}  // namespace detail
}  // namespace engine
