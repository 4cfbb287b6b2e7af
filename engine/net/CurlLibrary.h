// CurlLibrary: the libcurl functions the HTTP client uses, reached through a table. libcurl
// (with its TLS, compression and name-resolution libraries) is opened when the game starts its
// first transfer (engine/platform/SharedLibrary), not at start-up. Desktop only: the browser
// fetches through the page.
#pragma once

#include <curl/curl.h>

namespace engine::curl {

struct Functions {
    CURLcode (*global_init)(long flags);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* easy);
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
};

/// The functions with curl_global_init done, or null (logged once) when libcurl cannot be
/// loaded.
const Functions* Get();

}  // namespace engine::curl
