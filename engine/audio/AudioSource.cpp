// The sound player component.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Plays clips for a component by holding voice handles from AudioDevice: one for the main clip and
// a list for overlapping one-shots. Accepted requests are counted and recorded even when the mixer
// gives no voice.
BS_REGISTER_COMPONENT(AudioSource);

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      mute_(other.mute_) {}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    AudioDevice::SetVolume(main_, EffectiveVolume());
}

// Muting sets the main voice to 0 without stopping it, and volume_ is kept, so unmuting brings
// back the old level. One-shots keep the volume they started with.
void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    AudioDevice::SetVolume(main_, EffectiveVolume());
}

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    AudioDevice::Halt(main_);
    main_ = AudioDevice::StartVoice(*clip_, loop_ ? -1 : 0, EffectiveVolume());
    ++playCount_;
    AudioDevice::Record({clip_->path(), EffectiveVolume(), false, loop_});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    // Volume 0.5 with scale 3 gives 1.5, clamped to 1; a negative scale counts as 0.
    const float v = std::clamp(EffectiveVolume() * std::max(volumeScale, 0.0f), 0.0f, 1.0f);
    // Forget voices that have ended, so the list stays as long as what actually sounds.
    oneShots_.erase(
        std::remove_if(oneShots_.begin(), oneShots_.end(),
                       [](const AudioVoice& voice) { return !AudioDevice::IsPlaying(voice); }),
        oneShots_.end());
    AudioVoice voice = AudioDevice::StartVoice(*clip, 0, v);
    // An empty voice has channel -1 and leaves nothing to stop later.
    if (voice.channel >= 0) oneShots_.push_back(voice);
    ++oneShotCount_;
    AudioDevice::Record({clip->path(), v, true, false});
}

void AudioSource::Stop() {
    AudioDevice::Halt(main_);
    main_ = {};
    for (const AudioVoice& voice : oneShots_) AudioDevice::Halt(voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    return AudioDevice::IsPlaying(main_);
}

void AudioSource::Configure(const ConfigFields& fields) {
    std::string path;
    fields.Get("clip", path);
    if (!path.empty()) clip_ = AudioClip::Load(path);
    fields.Get("loop", loop_);
    // Starting from volume_ keeps the current level if the field leaves v unchanged.
    float v = volume_;
    fields.Get("volume", v);
    volume_ = std::clamp(v, 0.0f, 1.0f);
    fields.Get("mute", mute_);
}

}  // namespace engine
