// The sound switches.
#include "framework/audio/QGameSetupSingleton.h"

void QGameSetupSingleton::SoundMusic(bool value) {
    // Stored before the push, because UpdateAudioSet reads this field back.
    _music = value;
    UpdateMusicSet();
}

void QGameSetupSingleton::SoundEffect(bool value) {
    _effect = value;
    UpdateMusicSet();
}

void QGameSetupSingleton::UpdateMusicSet() {
    // While no function is installed, a change is only stored.
    if (applySwitches) applySwitches();
}
