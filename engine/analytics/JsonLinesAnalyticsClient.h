// JsonLinesAnalyticsClient: the analytics client. Turns every call into one JSON line
// {"time": ISO 8601 UTC, "name", "params"} and appends it to a file (the desktop) or hands
// it to a sink (the browser build: the page's console and hook); keeps a device identifier
// in a file in the data directory.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/analytics/AnalyticsClient.h"

namespace engine {

class JsonLinesAnalyticsClient : public AnalyticsClient {
public:
    /// Lines go to `dir`/analytics.jsonl, the device identifier to `dir`/analytics-device-id.
    explicit JsonLinesAnalyticsClient(std::string dir);
    /// Takes each line (without its newline) instead of a file.
    using LineSink = std::function<void(const std::string& line)>;
    /// Lines go to `sink`; the device identifier still lives in `dir`.
    JsonLinesAnalyticsClient(std::string dir, LineSink sink);

    void Start(const std::string& appKey, const std::string& channel) override;
    std::string DeviceId() override;
    void SetAccount(const std::string& account) override;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override;
    void ReportPurchase(const std::string& item, int count, double price) override;
    void End() override;

    const std::string& path() const { return path_; }
    /// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
    static std::string NowIso8601();

private:
    /// Appends one line; a write failure is logged once and otherwise ignored.
    void Append(const std::string& name, const nlohmann::json& params);

    std::string dir_;
    std::string path_;
    std::string deviceId_;
    LineSink sink_;
    bool writeFailed_ = false;
};

}  // namespace engine
