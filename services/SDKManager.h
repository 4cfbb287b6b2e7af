// SDKManager: the store bridge to the host application. It knows the product table, logs in
// to the host's current activity when it starts, asks the host to charge for a product, and
// grants the product when the host reports the purchase (GetPayMessgae, delivered between
// frames). The host addresses it as the scene object "SDKManager".
//
// One purchase is asked at a time, and only an answer to it counts: the bridge remembers the
// product it is waiting for until the host reports it paid (granted once) or unpaid
// (GetPayCancel). A result for nothing, for another product, or a second result for the same
// purchase grants nothing and is logged. A grant stores the balance with the product's own
// key in one transaction.
//
// Keep its object in the start scene: the bridge starts (takes the host activity) before the
// object's first frame, so a bridge made on the first purchase request drops that request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "framework/MonoSingleton.h"

/// One product of the store: what the host is asked to charge and what a purchase grants.
struct SDKProduct {
    std::string key;
    float price = 0.0f;  ///< passed to the host as is
    std::string name;
    std::string description;
    int stars = 0;  ///< stars granted; 0 for the products that grant something else
};

class SDKManager : public MonoSingleton<SDKManager>, public engine::HostMessageReceiver {
    BS_COMPONENT(SDKManager)
public:
    SDKManager() = default;
    /// A copy takes no host handles: they are taken when the copy starts.
    SDKManager(const SDKManager& o) : MonoSingleton<SDKManager>(o) {}

    std::string MessageFromAndroid;           ///< the last result message from the host
    std::shared_ptr<engine::HostClass> _jc;   ///< the runtime's player class on the host
    std::shared_ptr<engine::HostObject> _jo;  ///< the host's activity; empty until Start

    /// The seven products, in the store's order.
    static const std::vector<SDKProduct>& Products();
    /// The product of `key` (compared exactly), or nullptr.
    static const SDKProduct* FindProduct(const std::string& key);

    /// Takes the host's player class and its current activity, then calls "login" and
    /// "Check" on it.
    void Start() override;

    /// Asks the host to charge for `buykey`. Logs the error "获得不到JAVA对象" when the bridge
    /// has no activity yet; does nothing for an empty or unknown key, and nothing (logged)
    /// while another purchase is still being asked.
    void GameToAndroid(const std::string& buykey);
    /// A paid purchase: when `message` is the product being asked, grants it (the balance and
    /// its key stored together) and raises its event; any other message grants nothing.
    void GetPayMessgae(const std::string& message);
    /// The host's news that the purchase of `message` ended unpaid: the bridge stops waiting.
    void GetPayCancel(const std::string& message);

    /// The product whose purchase the host is being asked for, or "" when none.
    const std::string& waitingFor() const { return waitingFor_; }
    /// The host is being asked for `key`.
    bool IsAsking(const std::string& key) const { return !key.empty() && waitingFor_ == key; }

    bool OnHostMessage(const std::string& method, const std::string& message) override;

private:
    /// Grants the product `p` and raises its event.
    void Grant(const SDKProduct& p);

    std::string waitingFor_;
};
