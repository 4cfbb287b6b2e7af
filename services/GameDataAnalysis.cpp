// GameDataAnalysis: page visits, clicks and purchases reported to the analytics client.
#include "services/GameDataAnalysis.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

// Passes the game's page, click and purchase reports to a shared analytics client. Init starts the
// client, sets the account, then sends the events that Send had queued until then; afterwards Send
// delivers at once, and after OnDestroy has ended a started session it drops events. The flags
// started_ and ended_ carry this order.
BS_REGISTER_COMPONENT(GameDataAnalysis);

// PlaceIndex selects by position, so reordering these names changes the channel that is reported.
const std::array<std::string, 4> GameDataAnalysis::PlaceName = {"小米0528", "oppo", "vivo",
                                                                "华为0604"};

std::string GameDataAnalysis::AnalyticsKey() {
    const engine::App* app = engine::App::Current();
    return app ? app->settings().analyticsKey : std::string();
}

std::shared_ptr<engine::AnalyticsClient> GameDataAnalysis::Client() {
    // Fetched on first use and then kept, so later calls share one client.
    if (!client_) client_ = engine::AnalyticsModule::Of(engine::Runtime::Current()).client();
    return client_;
}

void GameDataAnalysis::Init() {
    if (started_) return;
    // Set first, so a repeated call returns at once and the session starts only once.
    started_ = true;
    const std::string key = AnalyticsKey();
    const std::string& channel = PlaceName[PlaceIndex];
    if (key.empty()) engine::Log::Warning("analytics: no application key set (--analytics-key)");
    engine::Log::Info("analytics: start, key " + engine::MaskSecret(key) + ", channel " + channel);
    Client()->Start(key, channel);
    Login();
    // Queued events go out in the order they were reported, after the start and the login.
    for (auto& [name, params] : pending_) Client()->SendEvent(name, params);
    pending_.clear();
}

void GameDataAnalysis::Login() {
    engine::Log::Info("Login ======> ");
    auto client = Client();
    client->SetAccount(client->DeviceId());
}

void GameDataAnalysis::Send(const std::string& name, engine::AnalyticsParams params) {
    if (ended_) return;
    if (!started_) {
        pending_.emplace_back(name, std::move(params));
        return;
    }
    Client()->SendEvent(name, params);
}

// The log line is written whether the event is sent, queued or dropped.
void GameDataAnalysis::pageBegin(const std::string& pageName) {
    engine::Log::Info("访问界面 ======> " + pageName);
    Send("进入页面", {{"界面名称", pageName}});
}

void GameDataAnalysis::OnClickPage(const std::string& pageName) {
    engine::Log::Info("点击界面 ======> " + pageName);
    Send("点击页面", {{"界面名称", pageName}});
}

void GameDataAnalysis::OnclickBtn(const std::string& btnId) {
    engine::Log::Info("点击了按钮 ======> " + btnId);
    Send("点击按钮", {{"按钮名称", btnId}});
}

void GameDataAnalysis::Buy(const std::string& item, int amount, double price) {
    // Concatenated as the platform's number formatting writes them.
    std::string priceText = std::to_string(price);
    // Trims the fixed six decimals for the log: 6.5 goes from "6.500000" to "6.5", and 10 from
    // "10.000000" through "10." to "10". Trimming stops once the point is gone, so zeros of the
    // whole part stay. The client gets the unrounded number.
    while (priceText.find('.') != std::string::npos &&
           (priceText.back() == '0' || priceText.back() == '.')) {
        const bool dot = priceText.back() == '.';
        priceText.pop_back();
        if (dot) break;
    }
    engine::Log::Info("购买道具 ======> " + item + ":" + std::to_string(amount) + ":" + priceText);
    if (!ended_) Client()->ReportPurchase(item, amount, price);
}

void GameDataAnalysis::OnDestroy() {
    // A session that never started is not ended. Once started_ is set, Init has already fetched
    // client_, so it is used directly.
    if (started_ && !ended_) {
        ended_ = true;
        client_->End();
    }
    engine::Log::Info("onDestroy");
}
