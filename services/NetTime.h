// NetTime: the network clock behind the daily checks. Fetches the date and time from the
// time endpoint, keeps the last received fields, formats them as a time text
// ("y|m|d|h|m|s"), stores the time of the last sign-in and applies the once-a-day rule.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"

class NetTime : public MonoSingleton<NetTime> {
    BS_COMPONENT(NetTime)
public:
    /// The path the game asks its time host for.
    static constexpr const char* kTimePath = "/cgi-bin/cgi_svrtime";

    NetTime() = default;
    NetTime(const NetTime& o) = default;

    std::string lastTime;  ///< compared by the test key; nothing writes it
    int year = 0;          ///< fields of the last parsed network time; 0 until then
    int mouth = 0;
    int day = 0;
    int hour = 0;
    int min = 0;
    int sec = 0;
    std::string lastLoadTime;    ///< time text of the previous start-up ("上次登陆时间")
    std::string lastSignInTime;  ///< time text of the last sign-in ("上次签到时间")
    /// The time endpoint. Empty in the scene: Init takes the app's --time-url. A bare host
    /// gets kTimePath appended; empty means every request fails at once.
    std::string timeURL;
    bool isConnectNet = false;  ///< a time request has finished (successfully or not)

    void Configure(const engine::ConfigFields& fields) override;
    void Awake() override;
    void OnDestroy() override;
    /// The test key: T logs the once-a-day rule for lastTime.
    void Update() override;

    /// Start-up bookkeeping: reads the last login and sign-in times, then stores the
    /// current time text as the login time (which starts the first time request).
    void Init();
    /// One time request: polled once per frame until it finishes (no time-out of its own;
    /// the HTTP client's limits end it), then isConnectNet and the fields are set.
    engine::Routine GetTime();
    /// Parses "year-month-day hour:minute:second" into the six fields. An empty text
    /// changes nothing; a bad one logs "时间获取错误" and keeps what parsed before the fault.
    void SplitTime(const std::string& dateTime);
    /// Starts a time request and returns the time text of the fields as they are now.
    std::string GetCurrentNetTime();
    std::string CurrentNetTime() { return GetCurrentNetTime(); }
    /// True when the network time is on a later day than the time text `_lastTime`; days
    /// turn in the early morning (see the .cpp). Empty text: true, without any request.
    bool JudgeIsFirstThisDay(const std::string& _lastTime);
    /// Each non-empty entry as an integer, in order; empty (or non-numeric) entries are
    /// skipped and the places left at the end stay 0. Same length as `str`.
    static std::vector<int> StringArraryToIntArrary(const std::vector<std::string>& str);
    /// Stores the current time text as the last sign-in and reloads lastSignInTime.
    void SaveLastSignInTime();

    /// The URL requested for the setting `setting`: "" stays "", a value already ending in
    /// kTimePath is used as it is, otherwise kTimePath is appended to the host.
    static std::string RequestUrl(const std::string& setting);
    /// The six fields as "y|m|d|h|m|s".
    std::string TimeText() const;
};
