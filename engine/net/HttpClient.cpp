// HTTP GET over libcurl's multi interface, polled without blocking. The browser build's
// transfers are in HttpClientWeb.cpp; the request handles and the module are shared.
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/net/HttpRequestState.h"

#ifndef __EMSCRIPTEN__
#include "engine/net/CurlLibrary.h"
#endif

namespace engine {

using detail::HttpRequestState;

// Runs GET requests whose state is shared by the caller's handles and the client's in-flight list.
// Start checks the URL, configures a transfer and lists its state; Poll advances the transfers and
// passes completed ones to Finish, which settles status and error. Finish, Cancel and the
// destructor all end a transfer through Abandon, which closes it, and then Forget, which marks it
// done and unlists it. libcurl holds only raw pointers to the state, so the list entry must
// outlive the transfer.
bool detail::IsHttpUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

#ifndef __EMSCRIPTEN__
namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<HttpRequestState*>(user);
    const size_t n = size * count;
    // Checked before appending, so the stored body never exceeds the limit. With a limit of 65536,
    // 65000 bytes held and 1000 arriving make 66000, and the whole chunk is refused.
    if (s->body.size() + n > s->maxBody) {
        s->bodyTooLarge = true;
        return 0;  // curl aborts the transfer with a write error
    }
    s->body.append(data, n);
    return n;
}

}  // namespace
#endif

// --- HttpRequest ------------------------------------------------------------------------

static const std::string& Empty() {
    static const std::string e;
    return e;
}

bool HttpRequest::IsDone() const {
    // An empty handle counts as done, so a loop waiting on it ends; Succeeded still reports false
    // for it.
    return !state_ || state_->done;
}
int HttpRequest::Status() const {
    return state_ ? state_->status : 0;
}
const std::string& HttpRequest::Body() const {
    return state_ ? state_->body : Empty();
}
const std::string& HttpRequest::Error() const {
    static const std::string invalid = "no request";
    return state_ ? state_->error : invalid;
}
bool HttpRequest::Succeeded() const {
    return state_ && state_->done && state_->error.empty() && state_->status >= 200 &&
           state_->status < 300;
}
void HttpRequest::Cancel() {
    if (!state_ || state_->done) return;
    // Forget clears the owner when a request ends, and the client's destructor ends all listed
    // ones, so a handle that outlives its client does not reach a destroyed object here.
    if (state_->owner) state_->owner->Abandon(*state_, "cancelled");
}

#ifndef __EMSCRIPTEN__
// --- HttpClient over libcurl --------------------------------------------------------------

// libcurl is loaded by the first transfer (engine/net/CurlLibrary.h): a game that never asks
// the network never loads it.
HttpClient::HttpClient(HttpOptions options) : options_(options) {}

// Each Abandon also removes the entry from the list, which is what ends the loop. The easy handles
// must be detached and closed before the multi handle is cleaned up.
HttpClient::~HttpClient() {
    while (!inFlight_.empty()) Abandon(*inFlight_.back(), "cancelled");
    if (multi_) curl::Get()->multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequest HttpClient::Start(const std::string& url) {
    auto state = std::make_shared<HttpRequestState>();
    state->url = url;
    state->maxBody = options_.maxBodyBytes;
    // A request that fails here is never listed, so Poll does not see it; the caller gets a handle
    // that is already done and carries the reason.
    auto fail = [&](const std::string& why) {
        state->done = true;
        state->error = why;
        Log::Warning("HTTP: " + why + ": " + url);
        return HttpRequest(state);
    };
    if (!detail::IsHttpUrl(url)) return fail("only http and https URLs are accepted");
    const curl::Functions* api = curl::Get();
    if (!api) return fail("libcurl cannot be loaded");
    // Created by the first transfer and reused by later ones until the client is destroyed.
    if (!multi_) multi_ = api->multi_init();
    CURL* easy = api->easy_init();
    if (!easy || !multi_) {
        if (easy) api->easy_cleanup(easy);
        return fail("cannot create a transfer");
    }
    api->easy_setopt(easy, CURLOPT_URL, url.c_str());
    api->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85: the string form replaced the bit mask
    api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    api->easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // A 302 therefore ends as a completed transfer with status 302 and no error, for which
    // Succeeded is false.
    api->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(easy, CURLOPT_NOSIGNAL,
                     1L);  // timeouts without SIGALRM: we are not alone in the process
    api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    api->easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    // This can refuse a response by its announced length; WriteBody counts the bytes that actually
    // arrive, which covers a response announcing none.
    api->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options_.maxBodyBytes));
    api->easy_setopt(easy, CURLOPT_USERAGENT, "Ballstream");
    api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    api->easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    static_assert(sizeof(state->errorBuffer) >= CURL_ERROR_SIZE);
    api->easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorBuffer);
    // Lets Poll get from a finished easy handle back to its request.
    api->easy_setopt(easy, CURLOPT_PRIVATE, state.get());
    if (api->multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        api->easy_cleanup(easy);
        return fail("cannot start the transfer");
    }
    state->transfer = easy;
    state->owner = this;
    // Listed only once the multi handle has accepted the transfer, so each listed state has an
    // easy handle to close.
    inFlight_.push_back(state);
    return HttpRequest(state);
}

void HttpClient::Poll() {
    if (!multi_ || inFlight_.empty()) return;
    const curl::Functions* api = curl::Get();  // a transfer in flight: it was loaded
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    api->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = api->multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequestState* state = nullptr;
        api->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &state);
        // The result code is read from the message before Finish runs, because removing the easy
        // handle there invalidates the message.
        if (state) Finish(*state, static_cast<int>(msg->data.result));
    }
}

void HttpClient::Finish(HttpRequestState& state, int curlCode) {
    const curl::Functions* api = curl::Get();
    long status = 0;
    // The status has to be read while the easy handle is open; Abandon closes it at the end.
    api->easy_getinfo(static_cast<CURL*>(state.transfer), CURLINFO_RESPONSE_CODE, &status);
    state.status = static_cast<int>(status);
    // Tested first because a refusal by WriteBody reaches here as a general write error, and the
    // flag tells the size limit apart from other write failures.
    if (state.bodyTooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        state.error =
            "response body larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
        state.body.clear();
    } else if (curlCode != CURLE_OK) {
        state.error = state.errorBuffer[0] ? state.errorBuffer
                                           : api->easy_strerror(static_cast<CURLcode>(curlCode));
    }
    // On success the error is still empty, so the same path closes the transfer and leaves a
    // request without an error.
    Abandon(state, state.error);
}

void HttpClient::Abandon(HttpRequestState& state, const std::string& error) {
    if (auto* easy = static_cast<CURL*>(state.transfer)) {
        const curl::Functions* api = curl::Get();  // a transfer exists: it was loaded
        // libcurl requires an easy handle to leave its multi handle before it is cleaned up.
        api->multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        api->easy_cleanup(easy);
        state.transfer = nullptr;
    }
    Forget(state, error);
}

#endif  // !__EMSCRIPTEN__

void HttpClient::Forget(HttpRequestState& state, const std::string& error) {
    state.owner = nullptr;
    state.done = true;
    // Finish passes the state's own error string, which needs no copy onto itself.
    if (&error != &state.error) state.error = error;
    auto it =
        std::find_if(inFlight_.begin(), inFlight_.end(),
                     [&](const std::shared_ptr<HttpRequestState>& s) { return s.get() == &state; });
    // Last: erasing may drop the last reference to `state`.
    if (it != inFlight_.end()) inFlight_.erase(it);
}

// --- HttpModule -------------------------------------------------------------------------

HttpModule& HttpModule::Of(Runtime& rt) {
    // Looks for an existing module first, so callers with the same runtime share one client and
    // its connections.
    if (HttpModule* m = rt.GetModule<HttpModule>()) return *m;
    return rt.AddModule<HttpModule>();
}

}  // namespace engine
