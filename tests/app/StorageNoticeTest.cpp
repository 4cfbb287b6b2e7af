// The whole app on a disk that fills during play: the player is told once, on screen, and
// what was changed meanwhile reaches the file with the next change once there is room.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/app/StateDump.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Notices.h"
#include "framework/Singleton.h"
#include "tests/play/ShippedGameKit.h"
#include "tests/prefs/FullDiskVfs.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace engine;

// Two writes fail but one notice is expected, and it must still be the only one after the store
// recovers.
TEST(StorageNoticeTest, AWriteThatFailsDuringPlayIsToldOnceOnScreen) {
    prefs_test::TempDir dir;
    prefs_test::FullDiskVfs vfs;
    AppSettings settings;
    settings.headless = true;
    settings.dataDir = dir.path();
    {
        App app(settings);
        ASSERT_TRUE(app.Start()) << app.error();
        // Play with room on the disk first, so the empty list shows that the notice below comes
        // from the failed writes.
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
        // The newest value is still served to the game although it has not reached the file.
        EXPECT_EQ(PlayerPrefs::GetInt("playerStar"), 901);

        vfs.Fill(false);
        PlayerPrefs::SetInt("ballUsed", 1);  // takes the waiting change with it
        EXPECT_TRUE(PlayerPrefs::store()->saved());
        app.RunFrame();
        EXPECT_EQ(notices.State().size(), 1u);  // told once
    }
    // The app is gone and the singletons are reset before the folder is opened again, so both
    // values below come from the file and not from memory.
    ResetSingletonsForTests();
    PrefStore again(dir.path());
    EXPECT_EQ(again.GetInt("playerStar"), 901);
    EXPECT_EQ(again.GetInt("ballUsed"), 1);
}

TEST(StorageNoticeTest, ADamagedStoreTellsHowManyValuesWereKeptAndHowManyLost) {
    const struct {
        const char* language;
        const char* says;
    } cases[] = {{"en", "A copy was set aside. 3 saved values were kept, 0 were lost."},
                 {"zh", "损坏的存档已另存一份，3项保存了下来，0项丢失。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        prefs_test::TempDir dir;
        {
            // These three values are the 3 in the expected sentences. The inner scope closes the
            // store before the file is changed from outside.
            PrefStore seed(dir.path());
            seed.SetInt("第一次打开游戏", 0);
            seed.SetInt("playerStar", 25300);
            seed.SetInt("ballCountLevel", 7);
        }
        // Another tool's table on pages of its own, one of them broken.
        ASSERT_EQ(prefs_test::ExecSql(dir.storeFile(),
                                      "CREATE TABLE notes(n TEXT); INSERT INTO notes VALUES "
                                      "('note-kept-by-another-tool')"),
                  SQLITE_OK);
        // The broken page holds only the other tool's row, so all three saved values stay readable
        // and the card reports 0 lost; the lost note is not counted.
        ASSERT_TRUE(prefs_test::BreakPageHolding(dir.storeFile(), "note-kept-by-another-tool"));
        play_test::GameOptions o;
        o.autostart = false;
        o.language = c.language;
        o.dataDir = dir.path();
        play_test::ShippedGame g(o);
        ASSERT_TRUE(g.started());
        g.Frames(40);
        EXPECT_EQ(g.game()->star, 25300);
        EXPECT_EQ(g.game()->ballCountLevel, 7);
        std::string shown;
        const nlohmann::json dump = StateDump::Collect();
        // Only the notice card's texts are gathered. The separator keeps them apart, so the
        // expected sentence has to stand whole within one text, and a failure prints everything
        // the card said.
        for (const auto& screen : dump["screenTexts"])
            if (screen["panel"] == NoticeModule::kCardName)
                for (const auto& t : screen["texts"]) shown += t["text"].get<std::string>() + "|";
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    }
}
