// The whole app on a disk that fills during play: the player is told once, on screen, and
// what was changed meanwhile reaches the file with the next change once there is room.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Notices.h"
#include "framework/Singleton.h"
#include "tests/prefs/FullDiskVfs.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;

TEST(StorageNoticeTest, AWriteThatFailsDuringPlayIsToldOnceOnScreen) {
    prefs_test::TempDir dir;
    prefs_test::FullDiskVfs vfs;
    AppSettings settings;
    settings.headless = true;
    settings.dataDir = dir.path();
    {
        App app(settings);
        ASSERT_TRUE(app.Start()) << app.error();
        for (int i = 0; i < 30; ++i) app.RunFrame();
        NoticeModule& notices = NoticeModule::Of(app.runtime());
        EXPECT_TRUE(notices.State().empty());

        vfs.Fill(true);
        PlayerPrefs::SetInt("playerStar", 900);
        PlayerPrefs::SetInt("playerStar", 901);
        app.RunFrame();
        ASSERT_EQ(notices.State().size(), 1u);
        EXPECT_EQ(notices.State()[0]["state"], "showing");
        EXPECT_EQ(notices.State()[0]["latin"], "Progress cannot be saved right now");
        EXPECT_NE(app.runtime().scene().Find(NoticeModule::kCardName), nullptr);
        EXPECT_EQ(PlayerPrefs::GetInt("playerStar"), 901);

        vfs.Fill(false);
        PlayerPrefs::SetInt("ballUsed", 1);  // takes the waiting change with it
        EXPECT_TRUE(PlayerPrefs::store()->saved());
        app.RunFrame();
        EXPECT_EQ(notices.State().size(), 1u);  // told once
    }
    ResetSingletonsForTests();
    PrefStore again(dir.path());
    EXPECT_EQ(again.GetInt("playerStar"), 901);
    EXPECT_EQ(again.GetInt("ballUsed"), 1);
}
