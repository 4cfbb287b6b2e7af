// NetTime: time requests polled through the HTTP client, the time text, the saved login
// and sign-in times and the once-a-day rule.
#include "services/NetTime.h"

#include <cerrno>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/app/StateDump.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/SaveKeys.h"

BS_REGISTER_COMPONENT(NetTime);

namespace {

/// `text` split at every `sep`, empty pieces kept ("a||b" has three entries).
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

/// A whole decimal integer (optional sign, surrounding spaces allowed), or false.
bool ParseInt(const std::string& s, int& out) {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    if (*end != '\0') return false;
    out = static_cast<int>(v);
    return true;
}

std::string Fields6(const char* head, int y, int mo, int d, int h, int mi, int s) {
    return std::string(head) + std::to_string(y) + "年" + std::to_string(mo) + "月" +
           std::to_string(d) + "日" + std::to_string(h) + "时" + std::to_string(mi) + "分" +
           std::to_string(s) + "秒 ";
}

nlohmann::json DumpNetTime() {
    NetTime* net = engine::Runtime::Current().scene().FindObjectOfType<NetTime>();
    if (!net) return nullptr;
    return {{"lastTime", net->lastTime},
            {"year", net->year},
            {"mouth", net->mouth},
            {"day", net->day},
            {"hour", net->hour},
            {"min", net->min},
            {"sec", net->sec},
            {"timeText", net->TimeText()},
            {"lastLoadTime", net->lastLoadTime},
            {"lastSignInTime", net->lastSignInTime},
            {"timeURL", net->timeURL},
            {"isConnectNet", net->isConnectNet},
            {"isTimeKnown", net->isTimeKnown}};
}

}  // namespace

void NetTime::Configure(const engine::ConfigFields& fields) {
    fields.Get("lastTime", lastTime);
    fields.Get("timeURL", timeURL);
}

void NetTime::Awake() {
    engine::StateDump::Register("NetTime", DumpNetTime);
}

void NetTime::OnDestroy() {
    engine::StateDump::Unregister("NetTime");
}

void NetTime::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::T))
        engine::Log::Info(JudgeIsFirstThisDay(lastTime) ? "True" : "False");
}

std::string NetTime::RequestUrl(const std::string& setting) {
    if (setting.empty()) return "";
    const std::string path = kTimePath;
    if (setting.size() >= path.size() &&
        setting.compare(setting.size() - path.size(), path.size(), path) == 0)
        return setting;
    std::string host = setting;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + path;
}

void NetTime::Init() {
    if (timeURL.empty()) {
        if (const engine::App* app = engine::App::Current()) timeURL = app->settings().timeUrl;
    }
    lastLoadTime = engine::PlayerPrefs::GetString(SaveKeys::LastLoginTime);
    lastSignInTime = engine::PlayerPrefs::GetString(SaveKeys::LastSignInTime);
    engine::Log::Info("上次签到时间1： " + lastSignInTime);
    // The login time is stored when the answer arrives: the fields are still empty now.
    RequestTime();
}

void NetTime::RequestTime() {
    StartRoutine("GetTime", GetTime());
}

engine::Routine NetTime::GetTime() {
    engine::HttpRequest request =
        engine::HttpModule::Of(engine::Runtime::Current()).client().Start(RequestUrl(timeURL));
    ++requestsInFlight;
    // Looked at once per frame, from the frame after the start on.
    do {
        co_await engine::NextFrame{};
    } while (!request.IsDone());
    --requestsInFlight;
    ++answers;
    isConnectNet = true;
    if (request.Succeeded()) {
        if (SplitTime(request.Body()) && !loginStored_) {
            engine::PlayerPrefs::SetString(SaveKeys::LastLoginTime, TimeText());
            loginStored_ = true;
        }
    } else {
        // No network (or no time host set): the fields keep their values.
        engine::Log::Warning("时间请求失败：" + (request.Error().empty()
                                                     ? "HTTP " + std::to_string(request.Status())
                                                     : request.Error()));
    }
    engine::Log::Info(Fields6("当前网络时间：", year, mouth, day, hour, min, sec));
}

bool NetTime::IsValidTime(int y, int mo, int d, int h, int mi, int s) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int days = kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
    return d <= days && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

long NetTime::DayNumber(int y, int m, int d) {
    // Days from the civil date, counted in eras of 400 years from 0000-03-01.
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool NetTime::SplitTime(const std::string& dateTime) {
    if (dateTime.empty()) return false;
    std::string text = dateTime;
    for (char& c : text)
        if (c == '-' || c == ' ' || c == ':') c = '|';
    const std::vector<std::string> parts = Split(text, '|');
    // Entries beyond the sixth are ignored; the six must all parse, and form a real time,
    // before any field changes.
    int v[6] = {};
    bool ok = parts.size() >= 6;
    for (size_t i = 0; ok && i < 6; ++i) ok = ParseInt(parts[i], v[i]);
    if (!ok || !IsValidTime(v[0], v[1], v[2], v[3], v[4], v[5])) {
        engine::Log::Error("时间获取错误");
        return false;
    }
    year = v[0];
    mouth = v[1];
    day = v[2];
    hour = v[3];
    min = v[4];
    sec = v[5];
    isTimeKnown = true;
    return true;
}

std::string NetTime::TimeText() const {
    return std::to_string(year) + "|" + std::to_string(mouth) + "|" + std::to_string(day) + "|" +
           std::to_string(hour) + "|" + std::to_string(min) + "|" + std::to_string(sec);
}

std::string NetTime::GetCurrentNetTime() {
    // The text is taken before the request can answer: it never waits for it.
    const std::string text = TimeText();
    RequestTime();
    return text;
}

std::vector<int> NetTime::StringArraryToIntArrary(const std::vector<std::string>& str) {
    std::vector<int> out(str.size(), 0);
    size_t next = 0;
    for (const std::string& s : str) {
        if (s.empty()) continue;
        int v = 0;
        if (!ParseInt(s, v)) {
            engine::Log::Warning("时间文本含非数字项：" + s);
            continue;
        }
        out[next++] = v;
    }
    return out;
}

bool NetTime::ParseTimeText(const std::string& text, int (&out)[6]) {
    const std::vector<std::string> parts = Split(text, '|');
    if (parts.size() != 6) return false;
    for (size_t i = 0; i < 6; ++i)
        if (!ParseInt(parts[i], out[i])) return false;
    return IsValidTime(out[0], out[1], out[2], out[3], out[4], out[5]);
}

namespace {

/// The day a time belongs to: hours before the day's start count to the day before.
long GameDay(int y, int mo, int d, int h) {
    return NetTime::DayNumber(y, mo, d) - (h < NetTime::kDayStartHour ? 1 : 0);
}

}  // namespace

bool NetTime::JudgeIsFirstThisDay(const std::string& _lastTime) {
    if (!isTimeKnown) {
        engine::Log::Info("网络时间未知，不能判断今天是否已签到");
        return false;
    }
    if (_lastTime.empty()) return true;
    engine::Log::Info(Fields6("上次登陆时间：", year, mouth, day, hour, min, sec));
    engine::Log::Info(_lastTime + "  " + TimeText());
    int last[6];
    if (!ParseTimeText(_lastTime, last)) {
        // Not a time the game wrote with a known day (the zeros of an unknown time, a damaged
        // value): it holds no sign-in of any day.
        engine::Log::Warning("时间格式错误：" + _lastTime);
        return true;
    }
    const long lastDay = GameDay(last[0], last[1], last[2], last[3]);
    const long today = GameDay(year, mouth, day, hour);
    if (today < lastDay) {
        // The network time lies before the last sign-in: a clock set back is no new day.
        engine::Log::Error("时间错误！！！");
        return false;
    }
    return today > lastDay;
}

void NetTime::SaveLastSignInTime() {
    engine::PlayerPrefs::SetString(SaveKeys::LastSignInTime, TimeText());
    lastSignInTime = engine::PlayerPrefs::GetString(SaveKeys::LastSignInTime);
}
