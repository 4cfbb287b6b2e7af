// HttpClient: HTTP GET requests over libcurl's multi interface (the browser's fetch in the
// WebAssembly build), advanced without blocking by Poll() once per frame. Only http and
// https URLs; redirects are not followed (the browser follows them itself); a body over the
// size limit fails the request.
//
//   HttpRequest r = HttpModule::Of(rt).client().Start("http://host/cgi-bin/cgi_svrtime");
//   ... each frame: if (r.IsDone()) { if (r.Succeeded()) use(r.Body()); else log(r.Error()); }
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

struct HttpOptions {
    long connectTimeoutMs = 5000;  ///< to establish the connection
    long totalTimeoutMs = 10000;   ///< for the whole request
    size_t maxBodyBytes = 64 * 1024;
};

namespace detail {
struct HttpRequestState;
}

/// A handle to one request. Cheap to copy; stays readable after the client is gone.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpRequestState> state)
        : state_(std::move(state)) {}

    /// False for a default-constructed handle.
    bool valid() const { return static_cast<bool>(state_); }
    /// True once the request has finished, failed or been cancelled (also for an invalid handle).
    bool IsDone() const;
    /// The HTTP status code (200, 404, 302...), 0 while pending or when no answer came.
    int Status() const;
    /// The received body (complete once done).
    const std::string& Body() const;
    /// Empty on a transfer that completed; otherwise why it failed.
    const std::string& Error() const;
    /// Done without error and with a 2xx status.
    bool Succeeded() const;
    /// Abandons the request; it becomes done with the error "cancelled".
    void Cancel();

private:
    std::shared_ptr<detail::HttpRequestState> state_;
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    /// Cancels the requests still in flight.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET of `url` without waiting. A URL that is not http or https, or that
    /// curl cannot take, gives a request that is already done with an error.
    HttpRequest Start(const std::string& url);
    /// Moves every request on as far as it can go without blocking, and finishes those
    /// that completed. Call once per frame.
    void Poll();
    /// Requests started and not yet done.
    int pendingCount() const { return static_cast<int>(inFlight_.size()); }
    const HttpOptions& options() const { return options_; }

private:
    friend class HttpRequest;
    void Finish(detail::HttpRequestState& state, int curlCode);
    /// Takes a request out of the transfer and ends it with `error`.
    void Abandon(detail::HttpRequestState& state, const std::string& error);
    /// Ends a request whose transfer is closed: done with `error`, out of the list.
    void Forget(detail::HttpRequestState& state, const std::string& error);
    void* multi_ = nullptr;  ///< CURLM* (unused in the browser)
    HttpOptions options_;
    std::vector<std::shared_ptr<detail::HttpRequestState>> inFlight_;
};

/// A runtime's shared client, polled at the start of every frame.
class HttpModule : public Module {
public:
    /// The module of `rt`, added to it on first use.
    static HttpModule& Of(Runtime& rt);
    void BeginFrame(Runtime&) override { client_.Poll(); }
    HttpClient& client() { return client_; }

private:
    HttpClient client_;
};

}  // namespace engine
