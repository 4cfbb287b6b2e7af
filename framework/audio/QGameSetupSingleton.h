// QGameSetupSingleton: the music and effect switches, pushed to the players on each change.
#pragma once

#include "framework/Singleton.h"

class QGameSetupSingleton : public Singleton<QGameSetupSingleton> {
    friend class Singleton<QGameSetupSingleton>;
    QGameSetupSingleton() = default;

public:
    bool SoundMusic() const { return _music; }
    /// Stores the switch and applies it at once.
    void SoundMusic(bool value);
    bool SoundEffect() const { return _effect; }
    /// Stores the switch and applies it at once.
    void SoundEffect(bool value);
    /// Hands the switches to QAudioSingleton's players (through applySwitches).
    void UpdateMusicSet();
    /// What UpdateMusicSet runs: QAudioSingleton, which reads these switches, sets it to its
    /// UpdateAudioSet (so the settings know nothing of the players).
    inline static void (*applySwitches)() = nullptr;
    void Init() { UpdateMusicSet(); }

    // Written directly by the game controller and the start menu, who then call
    // UpdateMusicSet themselves.
    bool _music = true;
    bool _effect = true;
};
