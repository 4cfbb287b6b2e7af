// The two-player sound service.
#include "framework/audio/QAudioSingleton.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "framework/audio/AudioName.h"
#include "framework/audio/QGameSetupSingleton.h"

BS_REGISTER_COMPONENT(QAudioSingleton);

namespace {
/// The sound switches reach the players through this.
[[maybe_unused]] const bool kAppliesTheSwitches = (
    QGameSetupSingleton::applySwitches = [] { QAudioSingleton::Instance()->UpdateAudioSet(); },
    true);
}  // namespace

// Products at or below this are not worth a voice.
static constexpr float kAudibleVolume = 0.01f;

void QAudioSingleton::Init() {
    if (_dicAudio) return;
    _musicSource = gameObject()->AddComponent<engine::AudioSource>();
    _effectSource = gameObject()->AddComponent<engine::AudioSource>();
    _dicAudio.emplace();
    InitAllAudioClip();
    _volume = 1.0f;
}

void QAudioSingleton::InitAllAudioClip() {
    if (!_dicAudio) _dicAudio.emplace();
    const auto names = AudioName::All();
    const auto paths = AudioPath::All();
    for (size_t i = 0; i < paths.size(); ++i) {
        // A path without a file leaves no entry, so playing that name warns like any
        // unknown clip (AudioClip::Load has logged the missing file).
        if (auto clip = engine::AudioClip::Load(paths[i])) (*_dicAudio)[names[i]] = std::move(clip);
    }
}

void QAudioSingleton::SetVolume(float _Value) {
    if (_Value < 0) return;
    _volume = _Value;
}

std::shared_ptr<engine::AudioClip> QAudioSingleton::FindClip(const std::string& name) const {
    if (_dicAudio) {
        auto it = _dicAudio->find(name);
        if (it != _dicAudio->end()) return it->second;
    }
    engine::Log::Warning("找不到对应得声音");
    return nullptr;
}

engine::AudioSource* QAudioSingleton::PlayerEffectAudio(const std::string& _ClipName,
                                                        float _Volume) {
    auto clip = FindClip(_ClipName);
    if (!clip) return _effectSource.get();
    const float v = _volume * _Volume;
    // The master volume is in `v`; the effect player itself stays at full volume
    // (UpdateAudioSet), so the master is applied once.
    if (v > kAudibleVolume && _effectSource) _effectSource->PlayOneShot(clip, v);
    return _effectSource.get();
}

void QAudioSingleton::PlayEvent(const std::string& _ClipName) {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    QAudioSingleton* audio = rt ? rt->scene().FindObjectOfType<QAudioSingleton>() : nullptr;
    if (audio && audio->_dicAudio) audio->PlayerEffectAudio(_ClipName);
}

engine::AudioSource* QAudioSingleton::PlayerMusicAudio(const std::string& _ClipName,
                                                       float _Volume) {
    auto clip = FindClip(_ClipName);
    if (!clip) return _musicSource.get();
    const float v = _volume * _Volume;
    if (v > kAudibleVolume && _musicSource) {
        _musicVolume = _Volume;
        _musicSource->SetLoop(true);
        _musicSource->SetClip(clip);
        _musicSource->SetVolume(v);
        _musicSource->Play();
    }
    return _musicSource.get();
}

void QAudioSingleton::UpdateAudioSet() {
    const QGameSetupSingleton* setup = QGameSetupSingleton::Instance();
    if (engine::AudioSource* music = _musicSource.get()) {
        music->SetEnabled(setup->_music);
        music->SetVolume(_volume * _musicVolume);
        // Switching the music on again starts its loop again; disabling had stopped it.
        if (setup->_music && music->clip() && !music->isPlaying() &&
            _volume * _musicVolume > kAudibleVolume)
            music->Play();
    }
    if (engine::AudioSource* effect = _effectSource.get()) {
        effect->SetEnabled(setup->_effect);
        effect->SetVolume(1.0f);  // each effect is played at the master volume already
    }
}
