// AudioSource: a sound player component. Play() sounds its clip on its one main voice
// (restarting it, looping if asked); PlayOneShot() adds overlapping voices. A disabled or
// inactive player is silent: disabling it stops what it plays, and requests made while
// disabled are dropped.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
    BS_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    /// A copy keeps the clip and settings, not what is playing.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Changes the main clip; a voice already playing the old one goes on until Play/Stop.
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    /// Clamped to 0..1; applies at once to the main voice.
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    /// Starts the clip on the main voice from its beginning (restarting it if it plays).
    /// Does nothing without a clip or while the player is not active and enabled.
    void Play();
    /// Plays `clip` once at volume() x `volumeScale`, overlapping whatever plays already.
    /// Does nothing without a clip or while the player is not active and enabled.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    /// Stops the main voice and the one-shot voices of this player.
    void Stop();
    /// Whether the main voice is sounding. Always false when there is no real device and
    /// the clip holds no samples.
    bool isPlaying() const;

    /// Requests accepted (made while active and enabled, with a clip), for tests and tools.
    int playCount() const { return playCount_; }
    int oneShotCount() const { return oneShotCount_; }

    /// Fields: "clip" (resource path), "loop", "volume", "mute".
    void Configure(const ConfigFields& fields) override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    AudioVoice main_;
    std::vector<AudioVoice> oneShots_;
    int playCount_ = 0;
    int oneShotCount_ = 0;
};

}  // namespace engine
