// Kill -9 while the player buys upgrades: a child process of this test runs the game at the
// upgrade screen and taps the three upgrade buttons as fast as it can; the test kills it at a
// random moment, dozens of times over one store, and after every kill finds the stars left
// plus the price of every level bought equal to the stars the player started with.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/SaveKeys.h"
#include "tests/game/ControllerTestKit.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "ui/UpgradeUICtr.h"

namespace {

constexpr int kStartStars = 1000000000;

/// How many threads this process runs now.
int ThreadCount() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)task;
        ++n;
    }
    return n;
}

/// Stars paid for levels 1 .. level - 1 of a track.
int64_t PaidFor(int level, bool speed) {
    int64_t paid = 0;
    for (int l = 1; l < level; ++l) paid += speed ? 30 * l - 20 : 10 * l;
    return paid;
}

/// The child: the game at the upgrade screen, buying one level after another until it is
/// killed (or, should the test never kill it, for a few seconds). Never returns.
[[noreturn]] void BuyUntilKilled(const std::string& dataDir, int readyFd) {
    engine::Log::SetConsoleEnabled(false);
    {
        controller_test::ControllerWorld w(dataDir);
        w.Build();
        QUISingleton::Instance()->OpenPanel<UpgradeUICtr>(ePanelType::Window);
        const char* buttons[] = {"btnUpCount", "btnUpFire", "btnUpSpeed"};
        bool told = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            w.Tap(buttons[i % 3]);
            if (!told) {
                told = write(readyFd, "r", 1) == 1;
            }
        }
    }
    _exit(0);
}

}  // namespace

TEST(KillDuringPurchasesTest, EveryStoreThatSurvivesAKillHoldsTheStarsAndTheLevelsPaidFor) {
    prefs_test::TempDir dir;
    {
        engine::PrefStore seed(dir.path());
        ASSERT_TRUE(seed.SetInt(SaveKeys::FirstOpenGame, 0));
        ASSERT_TRUE(seed.SetInt(SaveKeys::PlayerStar, kStartStars));
        ASSERT_TRUE(seed.SetString(SaveKeys::LastSignInTime, "0|0|0|0|0|0"));
    }
    {
        // Templates, pictures and the font are read once here; every child starts with them.
        controller_test::ControllerWorld warm;
        warm.Build();
        QUISingleton::Instance()->OpenPanel<UpgradeUICtr>(ePanelType::Window);
    }
    // fork() copies only the calling thread: a lock that another thread (the audio device's
    // mixer) held at that moment would stay locked in the child for ever. Each child opens
    // its own device.
    engine::AudioDevice::Close();
    ASSERT_EQ(ThreadCount(), 1) << "a thread runs beside the one that forks";
    std::mt19937 random(14);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    constexpr int kKills = 30;
    int levelsBought = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            BuyUntilKilled(dir.path(), fds[1]);
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 20000) != 1) {
            ::kill(child, SIGKILL);  // a child left behind would hold the test's output open
            waitpid(child, nullptr, 0);
            FAIL() << "the child never started buying";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";

        engine::PrefStore store(dir.path());
        ASSERT_TRUE(store.movedAsidePath().empty()) << "the kill damaged the store";
        const int stars = store.GetInt(SaveKeys::PlayerStar);
        const int count = std::max(1, store.GetInt(SaveKeys::BallCountLevel));
        const int fire = std::max(1, store.GetInt(SaveKeys::FirepowerLevel));
        const int speed = std::max(1, store.GetInt(SaveKeys::BallSpeedLevel));
        ASSERT_EQ(stars + PaidFor(count, false) + PaidFor(fire, false) + PaidFor(speed, true),
                  kStartStars)
            << "stars " << stars << ", levels " << count << "/" << fire << "/" << speed;
        levelsBought = count + fire + speed - 3;
    }
    // Every kill fell among purchases, and they went on from one run to the next.
    EXPECT_GT(levelsBought, kKills);
}
