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
#include "game/GameMain.h"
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
            {"isConnectNet", net->isConnectNet}};
}

nlohmann::json DumpPointList() {
    GameMain* game = engine::Runtime::Current().scene().FindObjectOfType<GameMain>();
    if (!game) return nlohmann::json::array();
    return game->pointList;
}

}  // namespace

void NetTime::Configure(const engine::ConfigFields& fields) {
    fields.Get("lastTime", lastTime);
    fields.Get("timeURL", timeURL);
}

void NetTime::Awake() {
    engine::StateDump::Register("NetTime", DumpNetTime);
    engine::StateDump::Register("pointList", DumpPointList);
}

void NetTime::OnDestroy() {
    engine::StateDump::Unregister("NetTime");
    engine::StateDump::Unregister("pointList");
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
    engine::PlayerPrefs::SetString(SaveKeys::LastLoginTime, GetCurrentNetTime());
}

engine::Routine NetTime::GetTime() {
    engine::HttpRequest request =
        engine::HttpModule::Of(engine::Runtime::Current()).client().Start(RequestUrl(timeURL));
    // Looked at once per frame, from the frame after the start on.
    do {
        co_await engine::NextFrame{};
    } while (!request.IsDone());
    isConnectNet = true;
    if (request.Succeeded()) {
        SplitTime(request.Body());
    } else {
        // No network (or no time host set): the fields keep their values.
        engine::Log::Warning("时间请求失败：" +
                             (request.Error().empty() ? "HTTP " + std::to_string(request.Status())
                                                      : request.Error()));
    }
    engine::Log::Info(Fields6("当前网络时间：", year, mouth, day, hour, min, sec));
}

void NetTime::SplitTime(const std::string& dateTime) {
    if (dateTime.empty()) return;
    std::string text = dateTime;
    for (char& c : text)
        if (c == '-' || c == ' ' || c == ':') c = '|';
    const std::vector<std::string> parts = Split(text, '|');
    int* fields[] = {&year, &mouth, &day, &hour, &min, &sec};
    for (size_t i = 0; i < 6; ++i) {
        int v = 0;
        if (i >= parts.size() || !ParseInt(parts[i], v)) {
            engine::Log::Error("时间获取错误");
            return;
        }
        *fields[i] = v;
    }
}

std::string NetTime::TimeText() const {
    return std::to_string(year) + "|" + std::to_string(mouth) + "|" + std::to_string(day) + "|" +
           std::to_string(hour) + "|" + std::to_string(min) + "|" + std::to_string(sec);
}

std::string NetTime::GetCurrentNetTime() {
    // The text is taken before the request can answer: it never waits for it.
    const std::string text = TimeText();
    StartRoutine("GetTime", GetTime());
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

bool NetTime::JudgeIsFirstThisDay(const std::string& _lastTime) {
    if (_lastTime.empty()) return true;
    const std::vector<int> last = StringArraryToIntArrary(Split(_lastTime, '|'));
    // The fields as they stand: the requests started here answer in later frames.
    const std::vector<int> now = StringArraryToIntArrary(Split(GetCurrentNetTime(), '|'));
    engine::Log::Info(Fields6("上次登陆时间：", year, mouth, day, hour, min, sec));
    engine::Log::Info(_lastTime + "  " + GetCurrentNetTime());
    if (last.size() < 4) {
        // The game always writes six values; a shorter text names no day, so it cannot
        // hold today's sign-in.
        engine::Log::Warning("时间格式错误：" + _lastTime);
        return true;
    }
    const int lastDay = last[2], lastHour = last[3], nowDay = now[2], nowHour = now[3];
    // The day turns in the early morning: before 5 o'clock still belongs to the day before.
    if (lastDay < nowDay) return !(lastHour >= 5 && nowHour <= 4);
    if (lastDay == nowDay) return lastHour <= 4 && nowHour > 5;
    engine::Log::Error("时间错误！！！");
    return true;
}

void NetTime::SaveLastSignInTime() {
    engine::PlayerPrefs::SetString(SaveKeys::LastSignInTime, GetCurrentNetTime());
    lastSignInTime = engine::PlayerPrefs::GetString(SaveKeys::LastSignInTime);
}
