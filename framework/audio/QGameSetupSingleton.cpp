// The sound switches.
#include "framework/audio/QGameSetupSingleton.h"

#include "framework/audio/QAudioSingleton.h"

// Each setter stores its switch before the push, since UpdateAudioSet reads the switches back from
// this object to set its players.
void QGameSetupSingleton::SoundMusic(bool value) {
    _music = value;
    UpdateMusicSet();
}

void QGameSetupSingleton::SoundEffect(bool value) {
    _effect = value;
    UpdateMusicSet();
}

void QGameSetupSingleton::UpdateMusicSet() {
    QAudioSingleton::Instance()->UpdateAudioSet();
}
