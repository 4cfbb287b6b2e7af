// A week of sign-ins in the real binary: seven launches, each on the next day of a time host
// on 127.0.0.1, each signing in from the start-up popup; the calendar's rewards, the saved
// times and the count carry from one launch to the next. A last launch with the clock set
// back a day opens no popup and signs in nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/services/TimeServerKit.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Launch {
    fs::path dir;
    std::string timeHost;
    /// Runs the game headless for 1.5 s with `script`; the state dump afterwards.
    nlohmann::json Run(const std::string& script) {
        std::ofstream(dir / "script.jsonl") << script;
        const std::string cmd =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(BALLSTREAM_EXE) +
            "' --headless --seconds 1.5 " + "--time-url " + timeHost + " --data-dir '" +
            (dir / "data").string() + "' --script '" + (dir / "script.jsonl").string() +
            "' --dump-state '" + (dir / "s.json").string() + "' >'" + (dir / "out.txt").string() +
            "' 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "out.txt");
        return nlohmann::json::parse(ReadAll(dir / "s.json"));
    }
};

}  // namespace

TEST(WeekOfSignInsEndToEndTest, SevenDaysSevenRewardsAndNoneForAClockSetBack) {
    services_test::TimeServer time("2024-02-26 09:30:00");
    Launch game{fs::temp_directory_path() / ("bs_week_" + std::to_string(::getpid())), time.host()};
    fs::remove_all(game.dir);
    fs::create_directories(game.dir);
    struct Day {
        const char* date;
        bool rewardDisplay;  ///< an item to show after the sign-in
        int stars;           ///< the balance afterwards
        const char* unlocked;
    };
    // Across a leap day and a month's end; the last launch, in the small hours of the 4th,
    // belongs to the 3rd: still the day after the 2nd.
    const Day days[] = {
        {"2024-02-26 09:30:00", true, 0, "ball1"},    {"2024-02-27 22:10:00", true, 0, "skin1"},
        {"2024-02-28 05:00:00", false, 300, ""},      {"2024-02-29 18:45:00", true, 300, "ball2"},
        {"2024-03-01 12:00:00", true, 300, "skin2"},  {"2024-03-02 07:15:00", false, 800, ""},
        {"2024-03-04 03:20:00", false, 800, "skin3"},
    };
    int count = 0;
    for (const Day& d : days) {
        SCOPED_TRACE(d.date);
        time.SetBody(d.date);
        // The start-up popup opens half a second in; sign in, then close the reward display.
        std::string script = "{\"at\": 0.9, \"tap\": \"btnSignIn\"}\n";
        if (d.rewardDisplay) script += "{\"at\": 1.1, \"tap\": \"btnClose\"}\n";
        nlohmann::json s = game.Run(script);
        ++count;
        std::string text = d.date;
        for (char& c : text)
            if (c == '-' || c == ' ' || c == ':') c = '|';
        // Without leading zeros, as the game writes time texts.
        std::string expected;
        std::istringstream parts(text);
        for (std::string part; std::getline(parts, part, '|');) {
            if (!expected.empty()) expected += '|';
            expected += std::to_string(std::stoi(part));
        }
        EXPECT_EQ(s["prefs"]["SigninTime"], count);
        EXPECT_EQ(s["prefs"]["上次签到时间"], expected);
        EXPECT_EQ(s["prefs"]["上次登陆时间"], expected);
        EXPECT_EQ(s["prefs"].value("playerStar", 0), d.stars);
        if (*d.unlocked) {
            EXPECT_EQ(s["prefs"][d.unlocked], 1);
        }
        EXPECT_EQ(s["window"], "StartUICtr");
        EXPECT_EQ(s["popups"], nlohmann::json::array());
    }
    nlohmann::json s = game.Run("");
    EXPECT_EQ(s["popups"], nlohmann::json::array()) << "the same day: no popup";
    // The clock set back a day: no popup, nothing signed in.
    time.SetBody("2024-03-02 12:00:00");
    s = game.Run("");
    EXPECT_EQ(s["popups"], nlohmann::json::array());
    EXPECT_EQ(s["prefs"]["SigninTime"], 7);
    EXPECT_EQ(s["prefs"]["上次签到时间"], "2024|3|4|3|20|0");
    EXPECT_EQ(s["prefs"]["ball3"], 1);
    fs::remove_all(game.dir);
}
