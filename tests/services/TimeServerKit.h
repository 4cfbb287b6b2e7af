// Test support for the network time: a time host on 127.0.0.1 answering
// /cgi-bin/cgi_svrtime with a body the test sets, optionally held until released.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"

namespace services_test {

class TimeServer {
public:
    explicit TimeServer(std::string body) : body_(std::move(body)) {
        server_.Get(
            "/cgi-bin/cgi_svrtime", [this](const httplib::Request&, httplib::Response& res) {
                std::unique_lock<std::mutex> lock(mutex_);
                // A held answer waits for Release (at most 5 s, so a failing test still ends).
                released_.wait_for(lock, std::chrono::seconds(5), [this] { return !hold_; });
                ++served_;
                res.set_content(body_, "text/plain");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TimeServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    /// What the host answers from now on.
    void SetBody(std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = std::move(body);
    }
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hold_ = false;
        }
        released_.notify_all();
    }
    std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int served() const { return served_; }

private:
    httplib::Server server_;
    std::string body_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool hold_ = false;
    std::atomic<int> served_{0};
    int port_ = 0;
    std::thread thread_;
};

/// Polls the runtime's HTTP client until no request is in flight (at most ~3 s); true when
/// they all finished. Frames are not advanced, so game time stands still meanwhile.
inline bool SettleRequests(engine::Runtime& rt) {
    engine::HttpClient& client = engine::HttpModule::Of(rt).client();
    for (int i = 0; i < 3000; ++i) {
        client.Poll();
        if (client.pendingCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace services_test
