// NetTime: network time and the once-a-day rule. This bridge keeps the saved-time
// bookkeeping on the local clock; the platform services work completes it with the request.
#pragma once

#include <string>

#include "framework/MonoSingleton.h"

class NetTime : public MonoSingleton<NetTime> {
    BS_COMPONENT(NetTime)
public:
    NetTime() = default;
    NetTime(const NetTime& o) = default;

    std::string lastTime;  ///< compared by the test key; nothing writes it
    int year = 0;          ///< current time, from the local clock until a request answers
    int mouth = 0;
    int day = 0;
    int hour = 0;
    int min = 0;
    int sec = 0;
    std::string lastLoadTime;    ///< time text of the previous start-up ("上次登陆时间")
    std::string lastSignInTime;  ///< time text of the last sign-in ("上次签到时间")
    std::string timeURL;         ///< address of the time endpoint
    bool isConnectNet = false;   ///< a time request has finished (successfully or not)

    /// Loads the last login and sign-in times and stores the current time text as the new
    /// login time.
    void Init();
    /// The current time as "y|m|d|h|m|s" without leading zeros.
    std::string GetCurrentNetTime() const;
    /// True when `text` (a saved time text) names a day before today, or is empty or
    /// unreadable.
    bool JudgeIsFirstThisDay(const std::string& text) const;

private:
    void ReadLocalClock();
};
