// The bot driving the real ballstream binary, headless, through the real input path, in
// fresh data directories: a short career (every run ends and is settled, revives bought and
// resumed, upgrades bought on the settlement screen, the balance and levels agreeing between
// runs, with the SQLite store and with the state dump), the greedy bot outliving the sweep on
// the same seeds, and bad bot options and tuning files refused with a clear message.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/PrefStore.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// A CSV file as rows of named fields.
std::vector<std::map<std::string, std::string>> ReadCsv(const fs::path& p) {
    std::istringstream in(Read(p));
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cs(line);
        for (std::string cell; std::getline(cs, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

int Int(const std::map<std::string, std::string>& row, const std::string& key) {
    return std::stoi(row.at(key));
}
double Num(const std::map<std::string, std::string>& row, const std::string& key) {
    return std::stod(row.at(key));
}

/// One run of the binary in a data directory of its own.
struct Game {
    std::string args;
    fs::path dir;
    int code = -1;
    std::string err;
};

class BotEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                (std::string("bs_bot_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    Game Make(const std::string& name, const std::string& args) {
        Game g;
        g.dir = root_ / name;
        fs::create_directories(g.dir / "data");
        g.args = args;
        return g;
    }
    /// Runs the games side by side and waits for them all.
    void RunAll(std::vector<Game>& games) {
        std::string cmd = "export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy; ";
        for (const Game& g : games) {
            const std::string d = g.dir.string();
            cmd += "( '" + std::string(BALLSTREAM_EXE) + "' --data-dir '" + d + "/data' " + g.args +
                   " >'" + d + "/out.txt' 2>'" + d + "/err.txt'; echo $? >'" + d + "/rc' ) & ";
        }
        cmd += "wait";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        for (Game& g : games) {
            g.err = Read(g.dir / "err.txt");
            const std::string rc = Read(g.dir / "rc");
            g.code = rc.empty() ? -1 : std::stoi(rc);
        }
    }

    fs::path root_;
};

}  // namespace

TEST_F(BotEndToEndTest, ShortCareerEndsEveryRunAndKeepsTheStoreConsistent) {
    // The sweep's runs are the shortest; each buys one revive and spends on the cheapest.
    std::vector<Game> games{Make("career", "")};
    Game& g = games[0];
    const std::string d = g.dir.string();
    g.args =
        "--headless --seed 2 --seconds 1500 --bot sweep --bot-runs 3 --bot-policy cheapest "
        "--bot-revives 1 --bot-csv '" +
        d + "/runs.csv' --bot-timeline '" + d + "/timeline.csv' --dump-state '" + d +
        "/state.json'";
    RunAll(games);
    ASSERT_EQ(g.code, 0) << g.err;

    const auto runs = ReadCsv(g.dir / "runs.csv");
    ASSERT_EQ(runs.size(), 3u);
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& r = runs[i];
        SCOPED_TRACE("run " + r.at("run"));
        EXPECT_EQ(Int(r, "run"), static_cast<int>(i) + 1);
        EXPECT_EQ(r.at("consistent"), "1");
        EXPECT_GT(Num(r, "survival_s"), 20.0);
        EXPECT_GE(Int(r, "lines"), 3);
        EXPECT_EQ(Int(r, "lines"), (Int(r, "wave") - 1) * 12 + Int(r, "line"));
        EXPECT_EQ(Int(r, "revives"), 1);
        // After a revive the next line comes once the pushed-up field has come back down.
        EXPECT_GT(Num(r, "revive_gap_s"), 1.0);
        EXPECT_GE(Int(r, "stars_earned"),
                  Int(r, "star_pickups") + 3 * Int(r, "bosses"));  // the settlement's pay
        EXPECT_EQ(Int(r, "stars_after_run"), Int(r, "stars_before") + Int(r, "stars_earned"));
        EXPECT_EQ(Int(r, "stars_left"), Int(r, "stars_after_run") - Int(r, "spent"));
        EXPECT_GE(Int(r, "stars_left"), 0);
        EXPECT_LT(Int(r, "stars_left"), Int(r, "next_cost"));  // cheapest spends all it can
        if (i == 0) continue;
        // What one run leaves is what the next starts with.
        const auto& p = runs[i - 1];
        EXPECT_EQ(Int(r, "stars_before"), Int(p, "stars_left"));
        EXPECT_EQ(Int(r, "count_level"), Int(p, "count_level") + Int(p, "bought_count"));
        EXPECT_EQ(Int(r, "fire_level"), Int(p, "fire_level") + Int(p, "bought_fire"));
        EXPECT_EQ(Int(r, "speed_level"), Int(p, "speed_level") + Int(p, "bought_speed"));
        EXPECT_GE(Num(r, "career_s"), Num(p, "career_s") + Num(r, "survival_s"));
    }
    int bought = 0;
    for (const auto& r : runs)
        bought += Int(r, "bought_count") + Int(r, "bought_fire") + Int(r, "bought_speed");
    EXPECT_GT(bought, 0);

    // The SQLite file holds what the last run left.
    const auto& last = runs.back();
    engine::PrefStore store((g.dir / "data").string());
    EXPECT_EQ(store.GetInt("playerStar", -1), Int(last, "stars_left"));
    EXPECT_EQ(store.GetInt("ballCountLevel", -1),
              Int(last, "count_level") + Int(last, "bought_count"));
    EXPECT_EQ(store.GetInt("firepowerLevel", -1),
              Int(last, "fire_level") + Int(last, "bought_fire"));
    EXPECT_EQ(store.GetInt("ballSpeedLevel", -1),
              Int(last, "speed_level") + Int(last, "bought_speed"));
    int best = 0;
    for (const auto& r : runs) best = std::max(best, Int(r, "score"));
    EXPECT_EQ(store.GetInt("score", -1), best);

    // The dump at the end: back on the start menu, nothing in play, the record as stored.
    const nlohmann::json s = nlohmann::json::parse(Read(g.dir / "state.json"));
    EXPECT_EQ(s["window"], "StartUICtr");
    EXPECT_EQ(s["popups"], nlohmann::json::array());
    EXPECT_EQ(s["timeScale"], 1.0);
    EXPECT_EQ(s["GameMain"]["gameState"], "failed");
    EXPECT_EQ(s["tuning"]["shipped"], true);
    EXPECT_EQ(s["GameMain"]["star"], s["prefs"]["playerStar"]);
    EXPECT_EQ(s["GameMain"]["ballCountLevel"], s["prefs"]["ballCountLevel"]);
    EXPECT_EQ(s["GameMain"]["RecordScore"], best);
    EXPECT_EQ(s["GameMain"]["ballCount"], s["GameMain"]["ballCountLevel"].get<int>() + 3);
    EXPECT_EQ(s["lines"], nlohmann::json::array());
    EXPECT_EQ(s["balls"]["active"], 0);
    EXPECT_EQ(s["balls"]["poolOut"], 0);

    // The timeline: every run sampled from its start, the field's value never above what
    // came in.
    const auto samples = ReadCsv(g.dir / "timeline.csv");
    ASSERT_FALSE(samples.empty());
    std::map<int, int> perRun;
    double lastT = -1.0;
    int lastRun = 0;
    for (const auto& row : samples) {
        const int run = Int(row, "run");
        if (run != lastRun) lastT = -1.0;
        EXPECT_GT(Num(row, "t"), lastT);
        EXPECT_LE(std::stoll(row.at("field")), std::stoll(row.at("incoming")));
        lastT = Num(row, "t");
        lastRun = run;
        ++perRun[run];
    }
    for (const auto& r : runs)
        EXPECT_GE(perRun[Int(r, "run")], static_cast<int>(Num(r, "survival_s")) - 1);
}

TEST_F(BotEndToEndTest, GreedyOutlivesTheSweepOnTheSameSeeds) {
    // First runs from a fresh store. Over the lab's first 24 seeds the greedy bot outlived
    // the sweep on 22 and by at least a quarter in every window of four consecutive seeds
    // (and of three); these four give it three times the sweep's time.
    const int seeds[] = {1, 2, 3, 4};
    std::vector<Game> games;
    for (const char* strategy : {"sweep", "greedy"})
        for (int seed : seeds) {
            const std::string name = std::string(strategy) + std::to_string(seed);
            Game g = Make(name, "");
            // The sweep's careers end by game time instead: no run starts once 4 game
            // seconds have passed, so each still plays one.
            const std::string length = std::string(strategy) == "sweep"
                                           ? " --bot-runs 50 --bot-hours 0.0011"
                                           : " --bot-runs 1";
            g.args = "--headless --seconds 900 --seed " + std::to_string(seed) + " --bot " +
                     strategy + length + " --bot-policy none --bot-csv '" +
                     (g.dir / "runs.csv").string() + "'";
            games.push_back(g);
        }
    RunAll(games);
    double survived[2] = {0, 0};
    for (size_t i = 0; i < games.size(); ++i) {
        ASSERT_EQ(games[i].code, 0) << games[i].args << "\n" << games[i].err;
        const auto rows = ReadCsv(games[i].dir / "runs.csv");
        ASSERT_EQ(rows.size(), 1u) << games[i].args;
        survived[i < std::size(seeds) ? 0 : 1] += Num(rows[0], "survival_s");
    }
    EXPECT_GT(survived[1], 1.25 * survived[0])
        << "greedy " << survived[1] << " s, sweep " << survived[0] << " s";
}

TEST_F(BotEndToEndTest, BadBotOptionsEndWithAClearMessage) {
    auto BadTuning = [this] {
        const fs::path p = root_ / "bad.json";
        std::ofstream(p) << R"({"reviveRow": 3})";
        return p.string();
    };
    struct Case {
        const char* what;
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"unknown strategy", "--headless --frames 1 --bot random", "--bot"},
        {"unknown policy", "--headless --frames 1 --bot greedy --bot-policy hoard", "--bot-policy"},
        {"no runs", "--headless --frames 1 --bot greedy --bot-runs 0", "--bot-runs"},
        {"policy without a bot", "--headless --frames 1 --bot-policy cheapest", "--bot"},
        {"tuning file that is not one", "--headless --frames 1 --tuning '" + BadTuning() + "'",
         "unknown key \"reviveRow\""},
        {"missing tuning file",
         "--headless --frames 1 --tuning '" + (root_ / "none.json").string() + "'",
         "cannot read the tuning file"},
        {"unwritable CSV",
         "--headless --frames 1 --bot greedy --bot-csv '" + (root_ / "none" / "runs.csv").string() +
             "'",
         "cannot write"},
    };
    std::vector<Game> games;
    for (size_t i = 0; i < std::size(cases); ++i)
        games.push_back(Make("case" + std::to_string(i), cases[i].args));
    RunAll(games);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NE(games[i].code, 0) << cases[i].what;
        EXPECT_NE(games[i].err.find(cases[i].message), std::string::npos) << cases[i].what << ":\n"
                                                                          << games[i].err;
    }
}
