// The two-player sound service and its switches.
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QAudioSingleton.h"
#include "framework/audio/QGameSetupSingleton.h"

using namespace engine;

namespace {

// Drives the sound service and its on/off switches inside a live Runtime, and judges them by the
// plays a capture records and by the state of the two sources. Init has to come first, since it
// creates the players and the clip table. After that a play call scales its requested volume by
// the master volume, while the switches enable or disable the sources. Both services are
// process-wide singletons, so they are reset around each test to keep volumes and switches from
// leaking into the next.
class QAudioTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTests(); }
    // The reset runs while rt still exists, since fixture members are destroyed only after
    // TearDown.
    void TearDown() override { ResetSingletonsForTests(); }
    Runtime rt;
};

}  // namespace

TEST_F(QAudioTest, InitMakesTwoPlayersAndTheClipTableOnce) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    EXPECT_FALSE(audio->_dicAudio.has_value());
    EXPECT_EQ(audio->PlayerEffectAudio(AudioName::Baseball2), nullptr);  // before Init: no player

    audio->Init();
    ASSERT_TRUE(audio->_dicAudio.has_value());
    EXPECT_EQ(audio->_dicAudio->size(), AudioName::All().size());
    auto players = audio->gameObject()->GetComponents<AudioSource>();
    ASSERT_EQ(players.size(), 2u);
    // The order of the components matters: music is the first source, effects the second.
    EXPECT_EQ(players[0], audio->_musicSource.get());
    EXPECT_EQ(players[1], audio->_effectSource.get());
    EXPECT_FLOAT_EQ(audio->_volume, 1.0f);

    auto clip = audio->_dicAudio->at(AudioName::Baseball2);
    // A volume other than the initial 1.0 would reveal a second Init that started over.
    audio->SetVolume(0.3f);
    audio->Init();
    EXPECT_EQ(audio->gameObject()->GetComponents<AudioSource>().size(), 2u);
    EXPECT_EQ(audio->_dicAudio->at(AudioName::Baseball2), clip);
    EXPECT_FLOAT_EQ(audio->_volume, 0.3f);  // a second Init changes nothing
}

TEST_F(QAudioTest, EffectsPlayOnlyAboveTheAudibleVolume) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    audio->Init();
    struct Case {
        float master, requested;
        bool heard;
    };
    // The product of both volumes must be strictly above 0.01: 0.5 x 0.02 is not heard, 1.0 x
    // 0.0101 is.
    const Case cases[] = {
        {1.0f, 1.0f, true},    {1.0f, 0.01f, false}, {0.5f, 0.02f, false},  // exactly 0.01
        {1.0f, 0.0101f, true}, {0.0f, 1.0f, false},  {1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        AudioPlayCapture plays;
        audio->SetVolume(c.master);
        // The effect player is returned even when the sound is too quiet to play, so a non-null
        // result doesn't mean that something was heard.
        EXPECT_EQ(audio->PlayerEffectAudio(AudioName::Baseball2, c.requested),
                  audio->_effectSource.get());
        EXPECT_EQ(plays.Count(AudioPath::Baseball2), c.heard ? 1 : 0)
            << c.master << " x " << c.requested;
    }
}

TEST_F(QAudioTest, UnknownClipWarnsAndNegativeVolumeIsIgnored) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    audio->Init();
    LogCapture log;
    AudioPlayCapture plays;
    // An unknown name still returns the player; the warning is the only sign that nothing was
    // played.
    EXPECT_EQ(audio->PlayerEffectAudio("Nope"), audio->_effectSource.get());
    EXPECT_EQ(audio->PlayerMusicAudio("Nope"), audio->_musicSource.get());
    EXPECT_EQ(log.Count(LogLevel::Warning, "找不到对应得声音"), 2);
    EXPECT_TRUE(plays.records().empty());

    audio->SetVolume(0.4f);
    // A negative value is ignored, not clamped to 0, so the earlier 0.4 stays.
    audio->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio->_volume, 0.4f);
}

TEST_F(QAudioTest, EffectsSwitchedOffAreNotHeard) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    audio->Init();
    AudioPlayCapture plays;
    QGameSetupSingleton::Instance()->SoundEffect(false);
    EXPECT_FALSE(audio->_effectSource->enabled());
    audio->PlayerEffectAudio(AudioName::Baseball2);
    EXPECT_EQ(plays.Count(AudioPath::Baseball2), 0);

    // The direct write the game controller makes, then the update it calls.
    QGameSetupSingleton::Instance()->_effect = true;
    // Setting the field alone doesn't touch the source; this call carries the switch over to it.
    QGameSetupSingleton::Instance()->UpdateMusicSet();
    audio->PlayerEffectAudio(AudioName::Baseball2);
    EXPECT_EQ(plays.Count(AudioPath::Baseball2), 1);
}

TEST_F(QAudioTest, MusicOffAndOnKeepsItsClip) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    audio->Init();
    AudioSource* music = audio->PlayerMusicAudio(AudioName::Baseball, 0.5f);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->loop());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);

    QGameSetupSingleton* setup = QGameSetupSingleton::Instance();
    setup->SoundMusic(false);
    // Without an argument SoundMusic reads the switch, with one it sets it.
    EXPECT_FALSE(setup->SoundMusic());
    EXPECT_FALSE(music->enabled());
    EXPECT_FALSE(music->isPlaying());
    // No new play request is made: switching on must by itself restart the loop that disabling
    // stopped.
    setup->SoundMusic(true);
    EXPECT_TRUE(music->enabled());
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_EQ(music->clip()->path(), AudioPath::Baseball);
    // Back on, the loop plays again at the master volume times the clip's factor.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
}

TEST_F(QAudioTest, MasterVolumeIsAppliedOnce) {
    QAudioSingleton* audio = QAudioSingleton::Instance();
    audio->Init();
    audio->SetVolume(0.5f);
    // Applying the settings before the plays would expose a master volume that is counted both in
    // the source and in the call: 0.8 would then give 0.2, not 0.4.
    audio->UpdateAudioSet();
    struct Case {
        float requested, heard;
    } cases[] = {{1.0f, 0.5f}, {0.8f, 0.4f}, {0.1f, 0.05f}};
    for (const Case& c : cases) {
        AudioPlayCapture plays;
        audio->PlayerEffectAudio(AudioName::Baseball2, c.requested);
        ASSERT_EQ(plays.records().size(), 1u);
        EXPECT_FLOAT_EQ(plays.records()[0].volume, c.heard) << c.requested;
    }
    AudioSource* music = audio->PlayerMusicAudio(AudioName::Music, 0.6f);
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
    // Repeating the update must not scale again: the music stays at 0.5 x 0.6 = 0.3 and does not
    // drop to 0.15.
    audio->UpdateAudioSet();
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
    // Every clip the game names is there to play.
    for (const std::string& name : AudioName::All())
        EXPECT_TRUE(audio->_dicAudio->count(name)) << name;
}

TEST_F(QAudioTest, SwitchesBeforeInitTouchNothing) {
    QGameSetupSingleton::Instance()->Init();
    // The switch is flipped before the sound service has any sources, and doing so must neither
    // create them nor fill the clip table.
    QGameSetupSingleton::Instance()->SoundMusic(false);
    QAudioSingleton* audio = QAudioSingleton::Instance();
    EXPECT_TRUE(audio->gameObject()->GetComponents<AudioSource>().empty());
    EXPECT_FALSE(audio->_dicAudio.has_value());
}
