// The sound device with its silent fallback, clip loading and the player component.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

/// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the environment.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    // Empty means the variable was not set at all, which differs from set to an empty text; the
    // destructor then removes it.
    std::optional<std::string> old_;
};

}  // namespace

TEST(AudioDeviceTest, AnUnusableDriverFallsBackToDummyAndLogsOnce) {
    LogCapture log;
    {
        ScopedEnv env("SDL_AUDIODRIVER", "nosuchdriver");
        // Open does nothing on an open device, so it must be closed first for the changed driver
        // name to be read.
        AudioDevice::Close();
        ASSERT_TRUE(AudioDevice::Open());
        EXPECT_EQ(AudioDevice::driver(), "dummy");
        EXPECT_TRUE(AudioDevice::silent());
        // Closing and opening again forces a second fallback, which must not log a second warning.
        AudioDevice::Close();
        ASSERT_TRUE(AudioDevice::Open());
    }
    EXPECT_TRUE(AudioDevice::Open());  // idempotent once open
    int fallbacks = 0;
    for (const LogRecord& r : log.records())
        if (r.level == LogLevel::Warning && r.message.find("dummy driver") != std::string::npos)
            ++fallbacks;
    EXPECT_LE(fallbacks, 1);  // at most once per process; an earlier test may have logged it
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Audio"));
}

TEST(AudioClipTest, LoadsByPathOnceAndRefusesMissingFiles) {
    LogCapture log;
    auto a = AudioClip::Load("Audio/Baseball2");
    ASSERT_NE(a, nullptr);
    // The same pointer comes back, so users of one path share a clip.
    EXPECT_EQ(AudioClip::Load("Audio/Baseball2"), a);  // cached
    EXPECT_EQ(a->name(), "Baseball2");
    EXPECT_NEAR(a->length(), 0.09f, 0.01f);
    auto b = AudioClip::Load("Audio/Baseball");
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->length(), a->length());

    EXPECT_EQ(AudioClip::Load("Audio/NoSuchClip"), nullptr);
    // A path that climbs out with ".." gives null, just as a missing clip does.
    EXPECT_EQ(AudioClip::Load("../CMakeLists"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Audio: no sound file for \"Audio/NoSuchClip\""), 1);
}

TEST(AudioSourceTest, PlaysWhileActiveAndEnabledOnly) {
    Runtime rt;
    AudioPlayCapture plays;
    GameObject* go = rt.scene().CreateObject("speaker");
    auto* src = go->AddComponent<AudioSource>();
    auto clip = AudioClip::Load("Audio/Baseball2");

    src->Play();  // no clip yet
    EXPECT_EQ(src->playCount(), 0);

    src->SetClip(clip);
    src->SetLoop(true);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    src->PlayOneShot(clip, 0.5f);
    src->PlayOneShot(clip, 0.5f);  // overlapping: the main voice goes on
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->oneShotCount(), 2);

    src->SetEnabled(false);  // disabling silences it
    EXPECT_FALSE(src->isPlaying());
    // Both calls are dropped while the component is disabled: the counts stay at 2 one-shots and 1
    // play.
    src->PlayOneShot(clip);
    src->Play();
    EXPECT_EQ(src->oneShotCount(), 2);
    EXPECT_EQ(src->playCount(), 1);
    EXPECT_EQ(src->clip(), clip);  // keeps its clip

    src->SetEnabled(true);
    // The component is enabled again here, so only the inactive object can be what stops Play.
    go->SetActive(false);
    src->Play();
    EXPECT_EQ(src->playCount(), 1);
    go->SetActive(true);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    // Four plays got through: the looped Play, two one-shots and the Play after reactivation.
    // Refused calls leave no record.
    ASSERT_EQ(plays.records().size(), 4u);
    EXPECT_EQ(plays.Count("Audio/Baseball2"), 4);
    EXPECT_FALSE(plays.records()[0].oneShot);
    EXPECT_TRUE(plays.records()[0].loop);
    EXPECT_TRUE(plays.records()[1].oneShot);
    EXPECT_FLOAT_EQ(plays.records()[1].volume, 0.5f);
}

TEST(AudioSourceTest, VolumeAndMuteScaleWhatIsPlayed) {
    Runtime rt;
    AudioPlayCapture plays;
    auto* src = rt.scene().CreateObject("speaker")->AddComponent<AudioSource>();
    auto clip = AudioClip::Load("Audio/Baseball");
    src->SetVolume(0.5f);
    // The source's volume multiplies the call's own: 0.5 x 0.5 = 0.25.
    src->PlayOneShot(clip, 0.5f);
    src->SetVolume(7.0f);  // clamped
    src->PlayOneShot(clip);
    src->SetMute(true);
    // Muting differs from disabling: the play still happens and is recorded, at volume 0.
    src->PlayOneShot(clip);
    ASSERT_EQ(plays.records().size(), 3u);
    EXPECT_FLOAT_EQ(plays.records()[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(plays.records()[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(plays.records()[2].volume, 0.0f);
}
