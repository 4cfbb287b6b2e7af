// Music and sounds in the whole game: the loop plays from start-up while the music switch is
// on, the start menu's switch turns it off and on and is kept across a restart, and taps,
// breaks, pickups, buffs and failures each sound their own clip.
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/SaveKeys.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

namespace {

bool MusicPlaying() {
    AudioSource* music = QAudioSingleton::Instance()->_musicSource.get();
    return music && music->enabled() && music->isPlaying();
}

}  // namespace

TEST(SoundTest, MusicFollowsItsSwitchWhichIsKeptAcrossARestart) {
    Log::SetConsoleEnabled(false);
    prefs_test::TempDir data;
    {
        AudioPlayCapture plays;
        play_test::ShippedGame g({540, 960, 60.0, false, 7, data.path()});
        g.Frames(60);  // start-up, and the sign-in check half a second after the menu
        ASSERT_EQ(plays.Count(AudioPath::Music), 1) << "the loop starts with the start menu";
        g.ClosePopups();  // the first day's sign-in
        for (const AudioPlayRecord& r : plays.records())
            if (r.clip == AudioPath::Music) {
                EXPECT_TRUE(r.loop && !r.oneShot);
            }
        EXPECT_TRUE(MusicPlaying());
        ASSERT_TRUE(g.Tap("btnSet"));
        g.Frames(90);  // the settings list has unfolded
        ASSERT_TRUE(g.Tap("btnMusic"));
        EXPECT_FALSE(MusicPlaying());
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnMusic), 1);
        EXPECT_GE(plays.Count(AudioPath::Tap), 2) << "each tap is heard";
    }
    {
        AudioPlayCapture plays;
        play_test::ShippedGame g({540, 960, 60.0, false, 7, data.path()});
        g.Frames(60);  // start-up, and the sign-in check half a second after the menu
        EXPECT_EQ(plays.Count(AudioPath::Music), 0) << "switched off last time";
        g.ClosePopups();
        EXPECT_FALSE(MusicPlaying());
        ASSERT_TRUE(g.Tap("btnSet"));
        g.Frames(90);
        ASSERT_TRUE(g.Tap("btnMusic"));
        EXPECT_TRUE(MusicPlaying());
        EXPECT_EQ(plays.Count(AudioPath::Music), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnMusic), 0);
    }
}

TEST(SoundTest, BreaksPickupsBuffsAndFailuresEachSoundTheirOwnClip) {
    Log::SetConsoleEnabled(false);
    AudioPlayCapture plays;
    play_test::ShippedGame g;
    ASSERT_TRUE(g.UntilPlaying());
    g.Frames(5);
    // A block carrying a star breaks: the break, and the pickup's chime over it.
    Transform* line = CreateCtr::Instance()->transform().GetChild(0);
    ASSERT_TRUE(line && line->childCount() > 0);
    Block* block = line->GetChild(0)->gameObject()->GetComponent<Block>();
    block->_st = SpecialType::star;
    block->Count(0);
    plays.Clear();
    g.Frames(1);
    EXPECT_EQ(plays.Count(AudioPath::Break), 1);
    EXPECT_EQ(plays.Count(AudioPath::Pickup), 1);
    EXPECT_EQ(plays.Count(AudioPath::Buff), 0);
    // A buff starting.
    plays.Clear();
    g.game()->Startbuff(BuffType::BuffSpeed, 8);
    EXPECT_EQ(plays.Count(AudioPath::Buff), 1);
    // The run failing.
    plays.Clear();
    g.game()->GameFailed();
    EXPECT_EQ(plays.Count(AudioPath::Fail), 1);
    EXPECT_EQ(plays.Count(AudioPath::Break), 0);
}
