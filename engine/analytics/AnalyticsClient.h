// AnalyticsClient: what the game needs from an analytics service (start with a key and a
// channel, a device identifier, an account, named events with parameters, item purchases,
// end), and the runtime module that holds the one client of a runtime.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {

using AnalyticsParams = std::map<std::string, std::string>;

/// A client never throws and never blocks play: whatever it does with an event (send,
/// queue, drop) stays inside it.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    /// Starts a session for the application `appKey` distributed through `channel`.
    virtual void Start(const std::string& appKey, const std::string& channel) = 0;
    /// A stable identifier of this device (never empty).
    virtual std::string DeviceId() = 0;
    virtual void SetAccount(const std::string& account) = 0;
    virtual void SendEvent(const std::string& name, const AnalyticsParams& params) = 0;
    virtual void ReportPurchase(const std::string& item, int count, double price) = 0;
    /// Ends the session.
    virtual void End() = 0;
};

/// Drops everything; the client of a runtime that has nowhere to write.
class NullAnalyticsClient : public AnalyticsClient {
public:
    void Start(const std::string&, const std::string&) override {}
    std::string DeviceId() override { return "unknown-device"; }
    void SetAccount(const std::string&) override {}
    void SendEvent(const std::string&, const AnalyticsParams&) override {}
    void ReportPurchase(const std::string&, int, double) override {}
    void End() override {}
};

/// The analytics client of a runtime. Without one set, the first use picks the JSON-lines
/// file client in the running app's data directory, or a NullAnalyticsClient when no app
/// runs (tests set their own).
class AnalyticsModule : public Module {
public:
    /// The module of `rt`, added to it on first use.
    static AnalyticsModule& Of(Runtime& rt);
    /// Shared so that a holder can still end the session while the runtime is torn down.
    std::shared_ptr<AnalyticsClient> client();
    void SetClient(std::shared_ptr<AnalyticsClient> client) { client_ = std::move(client); }

private:
    std::shared_ptr<AnalyticsClient> client_;
};

/// `key` with all but its first four characters hidden, for logs and local files.
std::string MaskSecret(const std::string& key);

}  // namespace engine
