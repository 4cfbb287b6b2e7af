// The analytics module: the one client of a runtime, picked on first use.
#include "engine/analytics/AnalyticsClient.h"

#include "engine/analytics/JsonLinesAnalyticsClient.h"
#include "engine/app/App.h"
#include "engine/platform/Platform.h"

namespace engine {

AnalyticsModule& AnalyticsModule::Of(Runtime& rt) {
    if (AnalyticsModule* m = rt.GetModule<AnalyticsModule>()) return *m;
    return rt.AddModule<AnalyticsModule>();
}

std::shared_ptr<AnalyticsClient> AnalyticsModule::client() {
    if (!client_) {
        const App* app = App::Current();
        const std::string dir = app ? app->settings().dataDir : std::string();
        if (dir.empty())
            client_ = std::make_shared<NullAnalyticsClient>();
        else if (platform::IsBrowser())  // the page's console and hook instead of a file
            client_ = std::make_shared<JsonLinesAnalyticsClient>(
                dir, [](const std::string& line) { platform::SendAnalyticsLine(line); });
        else
            client_ = std::make_shared<JsonLinesAnalyticsClient>(dir);
    }
    return client_;
}

std::string MaskSecret(const std::string& key) {
    if (key.size() <= 4) return std::string(key.size(), '*');
    return key.substr(0, 4) + std::string(key.size() - 4, '*');
}

}  // namespace engine
