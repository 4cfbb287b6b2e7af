// SDKManager: the store bridge to the host application. It knows the product table, logs in
// to the host's current activity when it starts, asks the host to charge for a product, and
// grants the product when the host reports the purchase (GetPayMessgae, delivered between
// frames). The host addresses it as the scene object "SDKManager".
//
// One purchase is asked at a time, and only an answer to it counts: the bridge remembers the
// product it is waiting for until the host reports it paid (granted once) or unpaid
// (GetPayCancel). A result for nothing, for another product, or a second result for the same
// purchase grants nothing and is logged. Nothing is asked for that the store cannot keep
// (GameMain::WhyNotForSale); a paid answer is granted through the game (GameMain::Grant),
// which stores the balance with the product's own key in one transaction.
//
// Keep its object in the start scene: the bridge starts (takes the host activity) before the
// object's first frame, so a bridge made on the first purchase request drops that request.
#pragma once

#include <memory>
#include <string>

#include "engine/host/HostBridge.h"
#include "framework/MonoSingleton.h"

class SDKManager : public MonoSingleton<SDKManager>, public engine::HostMessageReceiver {
    BS_COMPONENT(SDKManager)
public:
    SDKManager() = default;
    /// A copy takes no host handles: they are taken when the copy starts.
    SDKManager(const SDKManager& o) : MonoSingleton<SDKManager>(o) {}

    std::string MessageFromAndroid;           ///< the last result message from the host
    std::shared_ptr<engine::HostClass> _jc;   ///< the runtime's player class on the host
    std::shared_ptr<engine::HostObject> _jo;  ///< the host's activity; empty until Start

    /// Takes the host's player class and its current activity, then calls "login" and
    /// "Check" on it.
    void Start() override;

    /// Asks the host to charge for `buykey`. Logs the error "获得不到JAVA对象" when the bridge
    /// has no activity yet; does nothing for an empty or unknown key, nothing (logged) while
    /// another purchase is still being asked, and nothing (logged, the buy buttons refreshed)
    /// while the store cannot keep what it grants.
    void GameToAndroid(const std::string& buykey);
    /// A paid purchase: when `message` is the product being asked, the game grants it
    /// (GameMain::Grant) and its event is raised; any other message grants nothing.
    void GetPayMessgae(const std::string& message);
    /// The host's news that the purchase of `message` ended unpaid: the bridge stops waiting.
    void GetPayCancel(const std::string& message);

    /// The product whose purchase the host is being asked for, or "" when none.
    const std::string& waitingFor() const { return waitingFor_; }
    /// The host is being asked for `key`.
    bool IsAsking(const std::string& key) const { return !key.empty() && waitingFor_ == key; }

    bool OnHostMessage(const std::string& method, const std::string& message) override;

private:
    std::string waitingFor_;
};
