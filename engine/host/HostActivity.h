// The host's player class and its current activity, shared by the desktop host and the
// browser's host: the activity accepts "login" and "Check" (logged, nothing returned) and
// hands "Pay" to its host; the player class holds the activity in "currentActivity".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/host/HostModule.h"

namespace engine {

/// The activity. It calls `pay` only while `alive` lives, since the game may keep the
/// handle longer than the host.
class HostActivity : public HostObject {
public:
    using PayFn = std::function<HostValue(const std::vector<HostValue>&)>;
    HostActivity(HostModule* module, std::weak_ptr<const char> alive, PayFn pay)
        : module_(module), alive_(std::move(alive)), pay_(std::move(pay)) {}
    HostValue Call(const std::string& method, const std::vector<HostValue>& args) override;

private:
    HostModule* module_;
    std::weak_ptr<const char> alive_;
    PayFn pay_;
};

class HostPlayerClass : public HostClass {
public:
    explicit HostPlayerClass(std::shared_ptr<HostObject> activity)
        : activity_(std::move(activity)) {}
    std::shared_ptr<HostObject> GetStatic(const std::string& field) override;

private:
    std::shared_ptr<HostObject> activity_;
};

/// Reads Pay's (price, name, description, key) into `out`; false (logged) for anything else.
bool ReadPayArguments(const std::vector<HostValue>& args, HostPurchaseRequest& out);

}  // namespace engine
