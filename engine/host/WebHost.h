// WebHost: the host application of the browser build. Its activity is the one the desktop
// host has (HostActivity); "Pay" goes to the page's host object, window.BallstreamHost.pay(
// price, name, description, key), and the page answers later through the exported function
// bs_host_answer(key, confirmed). A confirmed answer posts the product key to the game
// through the HostModule; a cancelled one posts the key as unpaid (PostCancel).
//
// The page is outside the game: an answer is taken only for a request that is waiting for
// one, each request once, so a page cannot grant a product the game never asked for. A
// request that the page cannot take (no host object) is cancelled at once.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/host/HostBridge.h"
#include "engine/host/HostModule.h"

namespace engine {

class WebHost : public HostApplication {
public:
    /// Hands a request to the page; false when the page cannot take it.
    using Forward = std::function<bool(const HostPurchaseRequest&)>;

    /// `forward` defaults to the page's host object.
    explicit WebHost(HostModule& module, Forward forward = {});

    std::shared_ptr<HostClass> FindClass(const std::string& name) override;

    /// The activity's "Pay": checks and records the request, then hands it to the page.
    HostValue Pay(const std::vector<HostValue>& args);
    /// The page's answer to the oldest waiting request for `key`. False (logged) when no
    /// request for that key waits.
    bool Answer(const std::string& key, bool confirmed);
    size_t waitingRequests() const { return waiting_.size(); }

private:
    struct Waiting {
        size_t record = 0;
        std::string key;
    };

    HostModule& module_;
    Forward forward_;
    std::shared_ptr<HostClass> playerClass_;
    std::shared_ptr<const char> alive_;
    std::deque<Waiting> waiting_;
};

}  // namespace engine
