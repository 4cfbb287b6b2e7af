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
    /// Hands the switches to QAudioSingleton's players.
    void UpdateMusicSet();
    void Init() { UpdateMusicSet(); }

    // Written directly by the game controller and the start menu, who then call
    // UpdateMusicSet themselves.
    bool _music = true;
    bool _effect = true;
};
