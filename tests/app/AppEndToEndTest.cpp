// The real ballstream binary, headless, in a temporary data directory: a timed run with a
// screenshot and a state dump, a scripted tap through the real input path, and the failures
// that must end the process with a non-zero code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/PrefStore.h"
#include "tests/services/TimeServerKit.h"

namespace fs = std::filesystem;

namespace {

class AppEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("bs_e2e_") + info->name() + "_" + std::to_string(::getpid()));
        // A process id can come round again, so a folder left by an interrupted run is cleared
        // first; old files would otherwise pass for this run's output.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        SeedSignedInToday();
    }
    /// A returning player's store. With no time host every request fails at once and the
    /// day is never known, so the start-up sign-in popup stays closed; the zeros are what
    /// older saves hold for a sign-in made under an unknown time.
    void SeedSignedInToday() {
        // The store is a local, gone before the test body starts the binary on the same folder.
        engine::PrefStore store((dir_ / "data").string());
        ASSERT_TRUE(store.SetString("上次签到时间", "0|0|0|0|0|0"));
        ASSERT_TRUE(store.Flush());
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Runs the binary with `args` (plus a data dir of its own) and the environment
    /// assignments `env`; returns the exit code and keeps what it wrote to stderr in
    /// `stderrText`.
    int Run(const std::string& args, const std::string& env = "") {
        std::string cmd = env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + BALLSTREAM_EXE +
                          "' --data-dir '" + (dir_ / "data").string() + "' " + args + " >'" +
                          (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        int status = std::system(cmd.c_str());
        stderrText = Read(dir_ / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    /// Runs the binary headless with `args` as a player who may not write the data folder
    /// ("nobody", whom the permission bits bind where root is not bound); the dump goes to
    /// out/s.json. The exit code, or -1.
    int RunOnAReadOnlyStore(const std::string& args) {
        fs::permissions(dir_, fs::perms::all);
        fs::permissions(dir_ / "data", fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        const std::string asPlayer =
            geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        fs::create_directories(dir_ / "out");
        fs::permissions(dir_ / "out", fs::perms::all);
        for (const auto& e : fs::directory_iterator(dir_ / "out"))
            fs::permissions(e.path(), fs::perms::all);
        const std::string cmd =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + asPlayer + "'" + BALLSTREAM_EXE +
            "' --headless --data-dir '" + (dir_ / "data").string() + "' --dump-state '" +
            (dir_ / "out" / "s.json").string() + "' " + args + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        fs::permissions(dir_ / "data", fs::perms::owner_all);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    nlohmann::json Dump() const { return nlohmann::json::parse(Read(dir_ / "s.json")); }
    void WriteScript(const std::string& text) { std::ofstream(dir_ / "script.jsonl") << text; }

    /// Starts the binary headless in the background with `args` (plus the data dir), its
    /// output in out.txt; its pid, or -1.
    pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<std::string> words = {BALLSTREAM_EXE, "--data-dir", Path("data")};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> vars = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string out = Path("out.txt");
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }
    /// Waits until the game's output holds `text`; false when the game ended first or a
    /// minute went by.
    bool WaitForOutput(pid_t pid, const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            if (Read(dir_ / "out.txt").find(text) != std::string::npos) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Waits for the game to end (KILL after `seconds`); its wait status.
    static int WaitForEnd(pid_t pid, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }

    fs::path dir_;
    std::string stderrText;
};

}  // namespace

TEST_F(AppEndToEndTest, HeadlessRunEndsOnSigtermAndStillWritesItsDump) {
    // A long run told to stop (TERM) while start-up still loads the panels (its first log
    // line) and once the start menu is shown. Either way it ends as a quit does, with its
    // dump; a signal that found no handler would kill it with none written.
    struct Case {
        const char* moment;
        const char* line;  ///< the output line after which TERM is sent
        bool menuShown;
    };
    const Case cases[] = {
        {"during start-up", "Language: ", false},
        {"with the start menu shown", "访问界面 ======> 开始界面", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        fs::remove(dir_ / "s.json");
        const pid_t pid =
            Spawn({"--headless", "--seconds", "100000", "--dump-state", Path("s.json")});
        ASSERT_GT(pid, 0);
        const bool seen = WaitForOutput(pid, c.line);
        ::kill(pid, SIGTERM);
        const int status = WaitForEnd(pid, 30);
        ASSERT_TRUE(seen) << Read(dir_ / "out.txt");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << Read(dir_ / "out.txt");
        ASSERT_TRUE(fs::exists(dir_ / "s.json"));
        const nlohmann::json s = Dump();
        EXPECT_TRUE(s.contains("frame"));
        if (c.menuShown) {
            EXPECT_EQ(s["window"], "StartUICtr");
        }
    }
}

TEST_F(AppEndToEndTest, HeadlessRunShowsTheStartMenuAndWritesScreenshotAndDump) {
    ASSERT_EQ(Run("--headless --seconds 2 --seed 7 --screenshot '" + Path("out.png") +
                  "' --dump-state '" + Path("s.json") + "'"),
              0)
        << stderrText;
    nlohmann::json s = Dump();
    EXPECT_EQ(s["window"], "StartUICtr");
    EXPECT_EQ(s["popups"], nlohmann::json::array());
    // Two seconds in 120 frames means 60 frames a second, the rate used when --fps is not given.
    EXPECT_EQ(s["frame"], 120);
    EXPECT_NEAR(s["time"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(s["timeScale"], 1.0);
    EXPECT_TRUE(s["prefs"].is_object());
    std::string png = Read(dir_ / "out.png");
    // Must stop the test on failure: substr(1, 3) throws on an empty string. Eight bytes is the
    // length of the PNG signature, whose first byte is not a letter, so "PNG" starts at index 1.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.sqlite"));
}

// Two runs on one data folder. The first ends after 60 frames, one second, with the popup still
// open from the tap at 0.5 s. The second is a new process, so it opens the popup again and then
// closes it at 0.8 s, before its end at 1 s.
TEST_F(AppEndToEndTest, ScriptedTapOpensAPopupAndClosesIt) {
    WriteScript("{\"at\": 0.5, \"tap\": \"btnShop\"}\n");
    ASSERT_EQ(Run("--headless --frames 60 --script '" + Path("script.jsonl") + "' --dump-state '" +
                  Path("s.json") + "'"),
              0)
        << stderrText;
    EXPECT_EQ(Dump()["popups"], nlohmann::json::array({"ShopUICtr"}));

    WriteScript("{\"at\": 0.5, \"tap\": \"btnShop\"}\n{\"at\": 0.8, \"tap\": \"btnClose\"}\n");
    ASSERT_EQ(Run("--headless --seconds 1 --script '" + Path("script.jsonl") + "' --dump-state '" +
                  Path("s.json") + "'"),
              0)
        << stderrText;
    nlohmann::json s = Dump();
    EXPECT_EQ(s["popups"], nlohmann::json::array());
    EXPECT_EQ(s["window"], "StartUICtr");
}

TEST_F(AppEndToEndTest, FailuresEndWithANonZeroCodeAndAClearMessage) {
    struct Case {
        const char* what;
        std::string script;  ///< written when not empty
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"unknown option", "", "--headless --frames 1 --bogus", "--bogus"},
        {"bad host answer", "", "--headless --frames 1 --host maybe", "--host"},
        {"unreadable script", "", "--headless --frames 1 --script '" + Path("none.jsonl") + "'",
         "cannot read the script"},
        {"script that is a folder", "", "--headless --frames 1 --script '" + Path("data") + "'",
         "cannot read the script: a folder, not a file"},
        {"endless script", "", "--headless --frames 1 --script /dev/zero",
         "/dev/zero: cannot read the script: not a regular file"},
        {"malformed line", "{\"at\": 0, \"key\": \"T\"}\n{\"at\": oops}\n",
         "--headless --frames 1 --script '" + Path("script.jsonl") + "'", "script.jsonl:2:"},
        {"language that is no code", "", "--headless --frames 1 --lang ../zh", "--lang"},
        {"language tag with an empty part", "", "--headless --frames 1 --lang zh--CN", "--lang"},
        {"tap on nothing", "{\"at\": 0.5, \"tap\": \"btnNowhere\"}\n",
         "--headless --seconds 1 --script '" + Path("script.jsonl") + "'",
         "script.jsonl:1: tap: no active widget named \"btnNowhere\""},
        // A device whose every write fails for want of space, as a full disk's do.
        {"screenshot to a full disk", "", "--headless --frames 1 --screenshot /dev/full",
         "cannot save the screenshot /dev/full"},
        {"dump to a full disk", "", "--headless --frames 1 --dump-state /dev/full",
         "cannot write the state dump /dev/full"},
    };
    for (const Case& c : cases) {
        if (!c.script.empty()) WriteScript(c.script);
        EXPECT_NE(Run(c.args), 0) << c.what;
        EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.what << ":\n" << stderrText;
    }
}

TEST_F(AppEndToEndTest, AScreenshotOrDumpThatDoesNotFitLeavesNoPartOfItselfBehind) {
    // A small file system, nearly full, in a mount namespace of the run's own.
    fs::create_directories(dir_ / "small");
    const std::string small = Path("small");
    const std::string cmd =
        "unshare -m sh -c \"mount -t tmpfs -o size=64k tmpfs '" + small +
        "' || exit 77; head -c 65536 /dev/zero > '" + small +
        "/filler'; SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + BALLSTREAM_EXE +
        "' --data-dir '" + Path("data") + "' --headless --frames 1 --screenshot '" + small +
        "/shot.png' --dump-state '" + small + "/s.json' 2>'" + Path("err.txt") +
        "'; code=\\$?; ls '" + small + "' > '" + Path("left.txt") + "'; exit \\$code\"";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mounts on this machine";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = Read(dir_ / "err.txt");
    EXPECT_NE(err.find("cannot save the screenshot"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot write the state dump"), std::string::npos) << err;
    EXPECT_EQ(Read(dir_ / "left.txt"), "filler\n");  // neither a cut picture nor an empty dump
}

TEST_F(AppEndToEndTest, ADataDirInUseByAnotherCopyIsAClearErrorAndIsLeftAlone) {
    const std::string before = Read(dir_ / "data" / "prefs.sqlite");
    {
        engine::PrefStore playing((dir_ / "data").string());  // the first copy
        ASSERT_TRUE(playing.persistent());
        EXPECT_EQ(Run("--headless --seconds 2 --dump-state '" + Path("s.json") + "'"), 1);
    }
    EXPECT_NE(stderrText.find("is in use by another copy of Ballstream (process " +
                              std::to_string(::getpid()) + ")"),
              std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find("--data-dir"), std::string::npos);
    EXPECT_EQ(Read(dir_ / "data" / "prefs.sqlite"), before);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "analytics.jsonl"));
}

TEST_F(AppEndToEndTest, HelpListsEveryOption) {
    ASSERT_EQ(Run("--help"), 0);
    // The help goes to stdout, so it is read from out.txt; stderrText holds the other stream.
    std::string help = Read(dir_ / "out.txt");
    for (const char* opt : {"--headless", "--fps", "--seed", "--data-dir", "--seconds", "--frames",
                            "--script", "--screenshot", "--dump-state", "--log", "--font",
                            "--width", "--height", "--time-url", "--host", "--lang"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

TEST_F(AppEndToEndTest, SoundAndNetworkLibrariesLoadOnlyOnceTheGameUsesThem) {
    // The loader names every library it loads (LD_DEBUG=libs, on stderr). The first frame
    // needs neither SDL_mixer nor libcurl; a run that starts its sound and asks a time host
    // loads both, and gets its answer through them.
    auto loads = [&](const char* soname) { return stderrText.find(soname) != std::string::npos; };
    ASSERT_EQ(Run("--headless --frames 1", "LD_DEBUG=libs"), 0) << stderrText;
    EXPECT_TRUE(loads("libSDL2-2.0.so.0")) << "the loader's output is not there to read";
    EXPECT_FALSE(loads("libSDL2_mixer-2.0.so.0"));
    EXPECT_FALSE(loads("libcurl.so.4"));
    services_test::TimeServer time("2019-03-07 14:05:09");
    ASSERT_EQ(Run("--headless --seconds 1.5 --time-url " + time.host() + " --dump-state '" +
                      Path("s.json") + "'",
                  "LD_DEBUG=libs"),
              0);
    EXPECT_TRUE(loads("libSDL2_mixer-2.0.so.0"));
    EXPECT_TRUE(loads("libcurl.so.4"));
    EXPECT_EQ(Dump()["NetTime"]["timeText"], "2019|3|7|14|5|9");
}

TEST_F(AppEndToEndTest, FreshDataDirOpensTheSignInPopupAndReportsTheStartPage) {
    // Undoes the seeding of SetUp, folder included, so the binary has to create its data folder
    // and finds no earlier sign-in.
    fs::remove_all(dir_ / "data");
    // Must stay alive until Run returns, as the binary asks it for the time. The texts checked
    // below are this time with its parts split by bars and without leading zeros: 03 becomes 3, 05
    // becomes 5.
    services_test::TimeServer time("2019-03-07 14:05:09");
    ASSERT_EQ(Run("--headless --seconds 1.5 --time-url " + time.host() + " --dump-state '" +
                  Path("s.json") + "'"),
              0)
        << stderrText;
    nlohmann::json s = Dump();
    EXPECT_EQ(s["popups"], nlohmann::json::array({"SignInUICtr"}));
    EXPECT_EQ(s["NetTime"]["isConnectNet"], true);
    EXPECT_EQ(s["NetTime"]["isTimeKnown"], true);
    EXPECT_EQ(s["NetTime"]["timeText"], "2019|3|7|14|5|9");
    EXPECT_EQ(s["prefs"]["上次登陆时间"], "2019|3|7|14|5|9");
    EXPECT_TRUE(s["pointList"].is_array());
    std::vector<nlohmann::json> lines;
    // The log holds one JSON object per line. A line cut short makes the parser throw, which fails
    // the test.
    std::istringstream in(Read(dir_ / "data" / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Guards the indexes below, which reach lines[2].
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "start");
    EXPECT_EQ(lines[0]["params"]["channel"], "华为0604");
    EXPECT_EQ(lines[2]["name"], "进入页面");
    EXPECT_EQ(lines[2]["params"]["界面名称"], "开始界面");
}

TEST_F(AppEndToEndTest, LangShowsTheMenuInThatLanguageAndTheDumpListsItsTexts) {
    const struct {
        const char* lang;
        const char* code;  ///< the language it names
        const char* start;
        const char* shop;
    } cases[] = {{"en", "en", "Play", "Shop"},
                 {"zh", "zh", "开始游戏", "商店"},
                 {"zh-Hans-CN", "zh", "开始游戏", "商店"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        WriteScript("{\"at\": 0.5, \"tap\": \"btnShop\"}\n");
        ASSERT_EQ(Run(std::string("--headless --frames 60 --lang ") + c.lang + " --script '" +
                      Path("script.jsonl") + "' --dump-state '" + Path("s.json") + "'"),
                  0)
            << stderrText;
        nlohmann::json s = Dump();
        EXPECT_EQ(s["language"]["current"], c.code);
        ASSERT_EQ(s["screenTexts"].size(), 2u);
        EXPECT_EQ(s["screenTexts"][0]["panel"], "StartUICtr");
        EXPECT_EQ(s["screenTexts"][0]["type"], "window");
        EXPECT_EQ(s["screenTexts"][1]["panel"], "ShopUICtr");
        auto has = [](const nlohmann::json& texts, const std::string& text) {
            for (const auto& t : texts)
                if (t["text"] == text) return true;
            return false;
        };
        EXPECT_TRUE(has(s["screenTexts"][0]["texts"], c.start)) << s["screenTexts"][0];
        EXPECT_TRUE(has(s["screenTexts"][1]["texts"], c.shop)) << s["screenTexts"][1];
        // A session's language is not the player's choice: nothing is saved.
        EXPECT_FALSE(s["prefs"].contains("_keyLanguageType"));
    }
}

TEST_F(AppEndToEndTest, HugeStoredValuesAreCutInTheLog) {
    {
        // Values a broken or hostile tool left behind: 1 MB where a time text belongs.
        engine::PrefStore store((dir_ / "data").string());
        // 1 << 20 is 1048576 bytes. The pattern further down accepts 1000000 to 1099999, which
        // leaves up to 51423 bytes for the rest of the log line. The store lives in a block of its
        // own so that it is gone before the binary opens the folder.
        const std::string huge(1 << 20, '9');
        for (const char* key : {"上次签到时间", "上次登陆时间", "SigninTime", "pointList"})
            ASSERT_TRUE(store.SetString(key, huge));
    }
    ASSERT_EQ(Run("--headless --seconds 3 --log '" + Path("run.log") + "'"), 0) << stderrText;
    const std::string log = Read(dir_ / "run.log");
    // Four values of 1 MB written out whole would come to over 4 MB. The pattern check after this
    // one matters as much: it shows that a value did reach the log, so the small size comes from
    // cutting and not from silence.
    EXPECT_LT(log.size(), 100'000u);
    // Cut, with the full length: the value's 1048576 bytes and what the line says around it.
    EXPECT_TRUE(std::regex_search(log, std::regex("99999… \\(10[0-9]{5} bytes\\)")));
    std::istringstream lines(log);
    // The limit holds for each line by itself, so one overlong line fails even when the whole log
    // is small.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 1100u);
}

TEST_F(AppEndToEndTest, StorageTroubleIsToldOnceOnScreenAndLinksAreNeverWrittenThrough) {
    // Files outside the data folder that links planted in it lead to.
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    for (const char* name : {"prefs.sqlite", "analytics.jsonl", "analytics-device-id"}) {
        std::ofstream(outside / name) << "precious " << name;
        // SetUp has already made a store here, and create_symlink throws when the path exists.
        // Removing a name that is not there is no error.
        fs::remove(dir_ / "data" / name);
        fs::create_symlink(outside / name, dir_ / "data" / name);
    }
    WriteScript("{\"at\": 2.5, \"tap\": \"btnNotice\"}\n");
    ASSERT_EQ(Run("--headless --seconds 3 --script '" + Path("script.jsonl") + "' --dump-state '" +
                  Path("s.json") + "'"),
              0)
        << stderrText;
    // Two checks for two ways to go wrong: changed text would mean a write went through the link,
    // and a missing link would mean it was replaced by a file.
    for (const char* name : {"prefs.sqlite", "analytics.jsonl", "analytics-device-id"}) {
        EXPECT_EQ(Read(outside / name), std::string("precious ") + name) << name;
        EXPECT_TRUE(fs::is_symlink(dir_ / "data" / name)) << name;
    }
    const nlohmann::json notices = Dump()["notices"];
    // Three links are planted, yet the player must get a single notice.
    ASSERT_EQ(notices.size(), 1u) << notices.dump();
    EXPECT_EQ(notices[0]["latin"], "Progress cannot be saved");
    EXPECT_EQ(notices[0]["state"], "done");  // taken away by the tap on it
    EXPECT_NE(stderrText.find("prefs.sqlite is a symbolic link"), std::string::npos);
}

TEST_F(AppEndToEndTest, AReadOnlyStoreIsReadAndThePlayerIsTold) {
    ASSERT_EQ(RunOnAReadOnlyStore("--seconds 1"), 0);
    const nlohmann::json s = nlohmann::json::parse(Read(dir_ / "out" / "s.json"));
    EXPECT_EQ(s["prefs"]["上次签到时间"], "0|0|0|0|0|0");  // read from the file
    ASSERT_EQ(s["notices"].size(), 1u);
    EXPECT_EQ(s["notices"][0]["state"], "showing");
    EXPECT_NE(s["notices"][0]["body"].get<std::string>().find("read-only"), std::string::npos);
}

TEST_F(AppEndToEndTest, AReadOnlyStoreSellsNothingAndTheShopSaysWhy) {
    fs::create_directories(dir_ / "out");
    std::ofstream(dir_ / "out" / "shop.jsonl") << "{\"at\": 1.0, \"tap\": \"btnShop\"}\n"
                                                  "{\"at\": 1.5, \"tap\": \"btnBuyStar1\"}\n"
                                                  "{\"at\": 1.7, \"tap\": \"btnBuyStar5\"}\n";
    ASSERT_EQ(RunOnAReadOnlyStore("--seconds 2 --lang en --script '" +
                                  (dir_ / "out" / "shop.jsonl").string() + "'"),
              0);
    const nlohmann::json s = nlohmann::json::parse(Read(dir_ / "out" / "s.json"));
    EXPECT_EQ(s["purchases"]["requests"].size(), 0u) << "no request reached the host";
    EXPECT_EQ(s["savedValue"]["sale"], "sale.off.readOnly");
    std::string shop;
    for (const auto& screen : s["screenTexts"])
        if (screen["panel"] == "ShopUICtr")
            for (const auto& t : screen["texts"]) shop += t["text"].get<std::string>() + "|";
    EXPECT_NE(shop.find("Purchases are off: the save is read-only"), std::string::npos) << shop;
}
