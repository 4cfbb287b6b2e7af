// GameDataAnalysis: the game's analytics reports. Starts the analytics client with the
// application key and the channel of this build, logs in with the device identifier, and
// turns page visits and button clicks into named events with one parameter each.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analytics/AnalyticsClient.h"
#include "framework/MonoSingleton.h"

class GameDataAnalysis : public MonoSingleton<GameDataAnalysis> {
    BS_COMPONENT(GameDataAnalysis)
public:
    /// Distribution channels (app stores), one per build.
    static const std::array<std::string, 4> PlaceName;
    /// The channel of this build: "华为0604".
    static constexpr int PlaceIndex = 3;

    GameDataAnalysis() = default;
    GameDataAnalysis(const GameDataAnalysis& o) : MonoSingleton<GameDataAnalysis>(o) {}

    /// The application key of the analytics service: the app's --analytics-key (or
    /// BALLSTREAM_ANALYTICS_KEY); "" when none was issued. Never logged in full.
    static std::string AnalyticsKey();

    void Start() override { Init(); }
    /// Ends the client's session.
    void OnDestroy() override;

    /// Starts the client with AnalyticsKey() and PlaceName[PlaceIndex], then Login. Once.
    void Init();
    /// Sets the analytics account to the client's device identifier.
    void Login();
    /// "进入页面" with "界面名称" = pageName.
    void pageBegin(const std::string& pageName);
    /// "点击页面" with "界面名称" = pageName.
    void OnClickPage(const std::string& pageName);
    /// "点击按钮" with "按钮名称" = btnId.
    void OnclickBtn(const std::string& btnId);
    /// Reports an item purchase (nothing in the game calls it).
    void Buy(const std::string& item, int amount, double price);

private:
    /// Sends now once started; before that, keeps the event for Init (the start page is
    /// reported before this object's first frame).
    void Send(const std::string& name, engine::AnalyticsParams params);
    std::shared_ptr<engine::AnalyticsClient> Client();

    std::shared_ptr<engine::AnalyticsClient> client_;
    bool started_ = false;
    bool ended_ = false;
    std::vector<std::pair<std::string, engine::AnalyticsParams>> pending_;
};
