// QAudioSingleton: plays sounds by clip name through two players on its own object, one
// looping music player and one player of overlapping one-shot effects.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "framework/MonoSingleton.h"

class QAudioSingleton : public MonoSingleton<QAudioSingleton> {
    BS_COMPONENT(QAudioSingleton)
public:
    QAudioSingleton() = default;
    /// A copy carries no players and no clips: those belong to the live object.
    QAudioSingleton(const QAudioSingleton& o) : MonoSingleton<QAudioSingleton>(o) {}

    /// Adds the music and the effect player to this object, loads the clips and sets the
    /// volume to 1. Does nothing when already initialised.
    void Init();
    /// Loads each clip of AudioPath under the name of the same entry of AudioName.
    void InitAllAudioClip();
    /// Sets the master volume unless `_Value` is negative; the players take it at the next
    /// UpdateAudioSet.
    void SetVolume(float _Value);
    /// Plays the clip once on the effect player at `_volume` x `_Volume` (nothing at 0.01 or
    /// less). Returns the effect player (null before Init).
    engine::AudioSource* PlayerEffectAudio(const std::string& _ClipName, float _Volume = 1.0f);
    /// The game's event sounds (a tap, a break, a pickup...): PlayerEffectAudio at factor 1 on
    /// the service in the scene once it is initialised; before that (or without one) nothing,
    /// silently and without making one.
    static void PlayEvent(const std::string& _ClipName);
    /// Makes the clip the music player's looping clip at `_volume` x `_Volume` and (re)starts
    /// it (nothing at 0.01 or less). Returns the music player (null before Init).
    engine::AudioSource* PlayerMusicAudio(const std::string& _ClipName, float _Volume = 1.0f);
    /// Enables each player after its switch in QGameSetupSingleton; the music player takes
    /// the master volume times its clip's factor and, switched on, plays its loop; the effect
    /// player stays at full volume, each effect carrying the master volume itself.
    void UpdateAudioSet();

    std::optional<std::map<std::string, std::shared_ptr<engine::AudioClip>>> _dicAudio;
    engine::Ref<engine::AudioSource> _musicSource;
    engine::Ref<engine::AudioSource> _effectSource;
    float _volume = 1.0f;
    float _musicVolume = 1.0f;  ///< the music clip's own factor (PlayerMusicAudio's _Volume)

private:
    /// The clip of that name, or null after the warning.
    std::shared_ptr<engine::AudioClip> FindClip(const std::string& name) const;
};
