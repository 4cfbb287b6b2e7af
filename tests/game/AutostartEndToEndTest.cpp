// The real binary with --autostart: a run starts from the start menu on its own, and the
// state dump describes the controller.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Launches the built program through the shell with dummy video and audio drivers, lets it play
// two seconds with a fixed seed, then checks the JSON it dumped. The process id in the directory
// name keeps test processes that run at the same time apart.
TEST(AutostartEndToEndTest, RunIsPlayingWithThreeLinesAfterTwoSeconds) {
    const fs::path dir = fs::temp_directory_path() / ("bs_autostart_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd =
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + BALLSTREAM_EXE +
        "' --headless --autostart --seed 1 --seconds 2 --data-dir '" + (dir / "data").string() +
        "' --dump-state '" + (dir / "s.json").string() + "' >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    // The exit status is ignored above, so this file is the only evidence that the program got as
    // far as its dump.
    std::ifstream in(dir / "s.json");
    ASSERT_TRUE(in.good());
    // With exceptions off, bad JSON gives a discarded value, which lets the directory be removed
    // before the assert can end the test.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    fs::remove_all(dir);
    ASSERT_FALSE(dump.is_discarded());
    const nlohmann::json& g = dump["GameMain"];
    EXPECT_EQ(g["gameState"], "playing");
    EXPECT_EQ(g["bt1"], "none");
    EXPECT_EQ(g["LineNum"], 3);
    EXPECT_EQ(g["isCreateGrid"], true);
    EXPECT_EQ(g["isFirsrGame"], true);
    EXPECT_EQ(g["lastBlockSet"], "3");
    EXPECT_EQ(g["gameUiCtr"], "InGameUICtr(Clone)");
    EXPECT_EQ(g["leftWall"], "LeftWall");
    EXPECT_EQ(g["KValue"].size(), 12u);
    EXPECT_EQ(dump["window"], "InGameUICtr");
}
