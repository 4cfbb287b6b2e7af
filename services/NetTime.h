// NetTime: the network clock behind the daily checks. Fetches the date and time from the
// time endpoint, keeps the last received fields, formats them as a time text
// ("y|m|d|h|m|s"), stores the time of the last sign-in and applies the once-a-day rule.
//
// The day is known only from an answer that parsed completely into a valid date and time
// (isTimeKnown); until then no day can be judged, and nothing is signed in or stored against
// the zeros of the fields.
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
    bool isTimeKnown = false;   ///< the fields hold a complete, valid network time
    int requestsInFlight = 0;   ///< time requests started and not finished
    int answers = 0;            ///< time requests finished so far (successfully or not)

    /// A new day begins at this hour: earlier hours still belong to the day before.
    static constexpr int kDayStartHour = 5;

    void Configure(const engine::ConfigFields& fields) override;
    void Awake() override;
    void OnDestroy() override;
    /// The test key: T logs the once-a-day rule for lastTime.
    void Update() override;

    /// Start-up bookkeeping: reads the last login and sign-in times and starts the first
    /// time request; its valid answer is stored as this start-up's login time.
    void Init();
    /// Starts one time request (GetTime).
    void RequestTime();
    /// One time request: polled once per frame until it finishes (no time-out of its own;
    /// the HTTP client's limits end it), then isConnectNet and, for a valid answer, the
    /// fields are set; the first valid answer of the process is stored as the login time.
    engine::Routine GetTime();
    /// Parses "year-month-day hour:minute:second" into the six fields; true when it did.
    /// Only a text whose six fields are whole numbers forming a valid date and time counts:
    /// anything else logs "时间获取错误" and leaves the fields as they were (an empty text,
    /// silently).
    bool SplitTime(const std::string& dateTime);
    /// Starts a time request and returns the time text of the fields as they are now.
    std::string GetCurrentNetTime();
    std::string CurrentNetTime() { return GetCurrentNetTime(); }
    /// True when the network time falls on a later day than the time text `_lastTime`.
    /// Days begin at kDayStartHour: whole dates are compared after moving earlier hours to
    /// the day before, so any later day counts and a time before the last sign-in (a clock
    /// set back by a day) does not. A `_lastTime` on a day more than one later than the
    /// network's is damaged (logged) and true, as is an empty or unreadable one. False while no
    /// valid time is known. Starts no request.
    bool JudgeIsFirstThisDay(const std::string& _lastTime);
    /// Each non-empty entry as an integer, in order; empty (or non-numeric) entries are
    /// skipped and the places left at the end stay 0. Same length as `str`.
    static std::vector<int> StringArraryToIntArrary(const std::vector<std::string>& str);
    /// Stores the current time text as the last sign-in and reloads lastSignInTime (inside
    /// the sign-in's transaction; the caller has checked that the time is known).
    void SaveLastSignInTime();

    /// The URL requested for the setting `setting`: "" stays "", a value already ending in
    /// kTimePath is used as it is, otherwise kTimePath is appended to the host.
    static std::string RequestUrl(const std::string& setting);
    /// The six fields as "y|m|d|h|m|s".
    std::string TimeText() const;

    /// Whether the six values are a real date and time (years 1970 to 9999).
    static bool IsValidTime(int year, int month, int day, int hour, int minute, int second);
    /// The days from 1970-01-01 to the date (negative before it).
    static long DayNumber(int year, int month, int day);
    /// Reads a stored time text "y|m|d|h|m|s" into `out`; false unless it holds a valid time.
    static bool ParseTimeText(const std::string& text, int (&out)[6]);

private:
    bool loginStored_ = false;  ///< this start-up's login time has been stored
};
