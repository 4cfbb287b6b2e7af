// HTTP GET through the browser's fetch (emscripten's fetch API), for the WebAssembly build.
// The browser calls back between frames; Poll() hands the finished transfers to their
// handles, as the libcurl backend does.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequestState.h"

namespace engine {

using detail::HttpRequestState;

namespace {

/// Copies the answer into the request's state and closes the transfer. A closed or
/// cancelled request has no state any more (userData is cleared first).
void OnFetchEnd(emscripten_fetch_t* fetch, bool transferred) {
    auto* state = static_cast<HttpRequestState*>(fetch->userData);
    if (!state) return;
    fetch->userData = nullptr;
    state->transfer = nullptr;
    state->status = fetch->status;
    if (!transferred || fetch->status == 0) {
        // The browser gives no detail for a refused connection, a blocked cross-origin
        // answer or a timeout.
        state->error = fetch->statusText[0] ? std::string("network error: ") + fetch->statusText
                                            : std::string("network error");
        state->status = 0;
    } else if (static_cast<size_t>(fetch->numBytes) > state->maxBody) {
        state->bodyTooLarge = true;
    } else if (fetch->data && fetch->numBytes > 0) {
        state->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    state->finished = true;
    emscripten_fetch_close(fetch);
}

void OnSuccess(emscripten_fetch_t* fetch) {
    OnFetchEnd(fetch, true);
}
// An HTTP error status comes here too, with its body; it is an answer like any other.
void OnError(emscripten_fetch_t* fetch) {
    OnFetchEnd(fetch, fetch->status != 0);
}

}  // namespace

HttpClient::HttpClient(HttpOptions options) : options_(options) {}

HttpClient::~HttpClient() {
    while (!inFlight_.empty()) Abandon(*inFlight_.back(), "cancelled");
}

HttpRequest HttpClient::Start(const std::string& url) {
    auto state = std::make_shared<HttpRequestState>();
    state->url = url;
    state->maxBody = options_.maxBodyBytes;
    if (!detail::IsHttpUrl(url)) {
        state->done = true;
        state->error = "only http and https URLs are accepted";
        Log::Warning("HTTP: " + state->error + ": " + url);
        return HttpRequest(state);
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options_.totalTimeoutMs);
    attr.userData = state.get();
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    state->owner = this;
    inFlight_.push_back(state);
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    // The call may already have ended the transfer (a bad URL fails at once).
    if (!state->finished) state->transfer = fetch;
    return HttpRequest(state);
}

void HttpClient::Poll() {
    // Collected first: finishing erases from inFlight_.
    std::vector<std::shared_ptr<HttpRequestState>> finished;
    for (const auto& s : inFlight_)
        if (s->finished) finished.push_back(s);
    for (const auto& s : finished) Finish(*s, 0);
}

void HttpClient::Finish(HttpRequestState& state, int) {
    if (state.bodyTooLarge) {
        state.error =
            "response body larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
        state.body.clear();
    }
    Abandon(state, state.error);
}

void HttpClient::Abandon(HttpRequestState& state, const std::string& error) {
    if (auto* fetch = static_cast<emscripten_fetch_t*>(state.transfer)) {
        // Closing a transfer in flight aborts it and calls its error handler at once; with
        // no state attached the handler does nothing.
        fetch->userData = nullptr;
        state.transfer = nullptr;
        emscripten_fetch_close(fetch);
    }
    Forget(state, error);
}

}  // namespace engine
#endif  // __EMSCRIPTEN__
