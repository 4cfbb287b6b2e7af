// NetTime: saved-time bookkeeping on the local clock and the once-a-day rule.
#include "services/NetTime.h"

#include <ctime>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/SaveKeys.h"

BS_REGISTER_COMPONENT(NetTime);

namespace {

/// The integers of a "|"-separated text; empty or unreadable entries count as 0.
std::vector<int> SplitTimeText(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '|')) {
        int v = 0;
        try {
            if (!part.empty()) v = std::stoi(part);
        } catch (const std::exception&) {
            v = 0;
        }
        out.push_back(v);
    }
    return out;
}

}  // namespace

void NetTime::ReadLocalClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    mouth = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    min = local.tm_min;
    sec = local.tm_sec;
}

void NetTime::Init() {
    lastLoadTime = engine::PlayerPrefs::GetString(SaveKeys::LastLoginTime);
    lastSignInTime = engine::PlayerPrefs::GetString(SaveKeys::LastSignInTime);
    engine::Log::Info("上次签到时间1： " + lastSignInTime);
    ReadLocalClock();
    engine::PlayerPrefs::SetString(SaveKeys::LastLoginTime, GetCurrentNetTime());
}

std::string NetTime::GetCurrentNetTime() const {
    return std::to_string(year) + "|" + std::to_string(mouth) + "|" + std::to_string(day) + "|" +
           std::to_string(hour) + "|" + std::to_string(min) + "|" + std::to_string(sec);
}

bool NetTime::JudgeIsFirstThisDay(const std::string& text) const {
    if (text.empty()) return true;
    std::vector<int> last = SplitTimeText(text);
    std::vector<int> now = SplitTimeText(GetCurrentNetTime());
    if (last.size() < 4) {
        // Only texts this game wrote are expected; a short one cannot name a day.
        engine::Log::Warning("时间格式错误：" + text);
        return true;
    }
    const int lastDay = last[2], lastHour = last[3], nowDay = now[2], nowHour = now[3];
    if (lastDay < nowDay) return !(lastHour >= 5 && nowHour <= 4);
    if (lastDay == nowDay) return lastHour <= 4 && nowHour > 5;
    engine::Log::Error("时间错误！！！");
    return true;
}
