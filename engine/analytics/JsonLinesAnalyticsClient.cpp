// The analytics client: one JSON line per call, into the data directory or a sink.
#include "engine/analytics/JsonLinesAnalyticsClient.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

// Passes each session call, as a name and a parameter object, to Append, which stamps the time and
// gives the line to the sink if there is one, otherwise to the file. DeviceId works apart from
// that path: it reads, checks and if need be replaces a small file, then answers from memory.
// Failed file operations end in a log warning, and the call returns normally.
constexpr const char* kFileName = "analytics.jsonl";
constexpr const char* kDeviceFileName = "analytics-device-id";

/// 32 lower-case hexadecimal characters from the system's entropy source. Not from the
/// shared GUID stream: that one is seeded for reproducible runs and must not be consumed.
std::string NewDeviceId() {
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string id;
    // Each character carries 4 random bits, 128 in all, and the result passes LooksLikeDeviceId.
    for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
    return id;
}

// Looser than what NewDeviceId makes: a 36-character hyphenated identifier passes too, while an
// empty one or one with a space is refused.
bool LooksLikeDeviceId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

}  // namespace

// path_ is built from dir_, not from the moved-from parameter, so dir_ must stay declared before
// path_ in the class.
JsonLinesAnalyticsClient::JsonLinesAnalyticsClient(std::string dir)
    : dir_(std::move(dir)), path_(dir_ + "/" + kFileName) {}

JsonLinesAnalyticsClient::JsonLinesAnalyticsClient(std::string dir, LineSink sink)
    : dir_(std::move(dir)), sink_(std::move(sink)) {}

std::string JsonLinesAnalyticsClient::NowIso8601() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Keeps only the part within the second, which strftime cannot print: 1700000000007 ms leaves
    // 7, written as ".007".
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[40];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

void JsonLinesAnalyticsClient::Append(const std::string& name, const nlohmann::json& params) {
    nlohmann::json line = {{"time", NowIso8601()}, {"name", name}, {"params", params}};
    // The -1 keeps the record on one line, and line breaks inside strings are escaped. With
    // `replace`, invalid UTF-8 becomes a replacement character; the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (sink_) {
        sink_(text);
        return;
    }
    std::string why;
    // The append comes first in the condition, so later events are still tried after a failure;
    // writeFailed_ silences only the repeated warning.
    if (!DataFile::Append(dir_, kFileName, text + "\n", why) && !writeFailed_) {
        writeFailed_ = true;
        Log::Warning("analytics: cannot write " + path_ + " (" + why + "); events are dropped");
    }
}

void JsonLinesAnalyticsClient::Start(const std::string& appKey, const std::string& channel) {
    // The key is a credential of the application: only its masked form reaches the file.
    Append("start", {{"appKey", MaskSecret(appKey)}, {"channel", channel}});
}

std::string JsonLinesAnalyticsClient::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    const std::string file = dir_ + "/" + kDeviceFileName;
    std::string id, why;
    if (DataFile::Read(dir_, kDeviceFileName, 256, id, why)) {
        // Drops the newline written below; without one, find gives npos and the whole text is
        // kept.
        id = id.substr(0, id.find('\n'));
    } else if (why != "absent") {
        Log::Warning("analytics: cannot read " + file + " (" + why + ")");
    }
    if (!LooksLikeDeviceId(id)) {
        if (!id.empty()) Log::Warning("analytics: unreadable device identifier in " + file);
        id = NewDeviceId();
        if (DataFile::Replace(dir_, kDeviceFileName, id + "\n", why))
            platform::PersistFiles();
        else
            Log::Warning("analytics: cannot keep the device identifier in " + file + " (" + why +
                         "); it lasts this run only");
    }
    // Kept even when the file could not be written, so later calls in this run get the same
    // identifier.
    deviceId_ = id;
    return deviceId_;
}

void JsonLinesAnalyticsClient::SetAccount(const std::string& account) {
    Append("account", {{"id", account}});
}

void JsonLinesAnalyticsClient::SendEvent(const std::string& name, const AnalyticsParams& params) {
    // The map holds strings, so a count sent this way is written as "3", whereas ReportPurchase
    // writes the number 3.
    Append(name, nlohmann::json(params));
}

void JsonLinesAnalyticsClient::ReportPurchase(const std::string& item, int count, double price) {
    Append("purchase", {{"item", item}, {"count", count}, {"price", price}});
}

void JsonLinesAnalyticsClient::End() {
    // An explicit empty object makes "params" {} where a default json value would give null.
    Append("end", nlohmann::json::object());
}

}  // namespace engine
