// Opening the SDL_mixer device with the silent fallback, and the capture of play requests.
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct DeviceState {
    bool open = false;
    bool fallbackLogged = false;
    bool failureLogged = false;
    std::string driver;
    uint64_t nextTicket = 1;
    std::vector<uint64_t> channelTicket;  ///< the ticket of the voice last started per channel
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

std::vector<AudioPlayCapture*>& Captures() {
    static std::vector<AudioPlayCapture*> c;
    return c;
}

// Enough voices for a stream of overlapping hit sounds; a request beyond them is dropped.
constexpr int kVoices = 32;

bool TryOpen(const mixer::Functions& mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    const mixer::Functions* mix = mixer::Get();
    if (!mix) {
        if (!s.failureLogged) {
            s.failureLogged = true;
            Log::Error("Audio: SDL_mixer cannot be loaded; the game runs silently");
        }
        return false;
    }
    bool ok = TryOpen(*mix);
    if (!ok) {
        // SDL picks ALSA on a machine without a sound card and fails there; the dummy driver
        // consumes the mix in real time without output, so the game runs the same, silently.
        std::string why = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = TryOpen(*mix);
        if (ok && !s.fallbackLogged) {
            s.fallbackLogged = true;
            Log::Warning("Audio: no sound device (" + why +
                         "), running silently on the dummy driver");
        }
    }
    if (!ok) {
        if (!s.failureLogged) {
            s.failureLogged = true;
            Log::Error(std::string("Audio: cannot open any audio driver: ") + SDL_GetError());
        }
        return false;
    }
    mix->AllocateChannels(kVoices);
    s.channelTicket.assign(kVoices, 0);
    const char* name = SDL_GetCurrentAudioDriver();
    s.driver = name ? name : "";
    s.open = true;
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.open) return;
    const mixer::Functions* mix = mixer::Get();  // open: it was loaded
    mix->HaltChannel(-1);
    mix->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
    s.driver.clear();
    s.channelTicket.clear();
}

bool AudioDevice::isOpen() {
    return State().open;
}

std::string AudioDevice::driver() {
    return State().driver;
}

bool AudioDevice::silent() {
    const DeviceState& s = State();
    return !s.open || s.driver == "dummy" || s.driver == "disk";
}

void AudioDevice::Record(const AudioPlayRecord& record) {
    for (AudioPlayCapture* c : Captures()) c->records_.push_back(record);
}

static int MixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

AudioVoice AudioDevice::StartVoice(const AudioClip& clip, int loops, float volume) {
    DeviceState& s = State();
    // A clip loaded while an earlier device was open (the cache keeps clips across a Close)
    // opens it again when it is played.
    if (!s.open && clip.chunk()) Open();
    if (!s.open || !clip.chunk()) return {};
    // Set the volume before the voice sounds: pick the channel first, then play on it.
    const mixer::Functions* mix = mixer::Get();
    int channel = mix->GroupAvailable(-1);
    if (channel < 0) return {};
    mix->Volume(channel, MixVolume(volume));
    channel = mix->PlayChannelTimed(channel, clip.chunk(), loops, -1);
    if (channel < 0 || channel >= static_cast<int>(s.channelTicket.size())) return {};
    uint64_t ticket = s.nextTicket++;
    s.channelTicket[static_cast<size_t>(channel)] = ticket;
    return {channel, ticket};
}

static bool Owns(const AudioVoice& voice) {
    const DeviceState& s = State();
    return s.open && voice.channel >= 0 &&
           voice.channel < static_cast<int>(s.channelTicket.size()) &&
           s.channelTicket[static_cast<size_t>(voice.channel)] == voice.ticket;
}

bool AudioDevice::IsPlaying(const AudioVoice& voice) {
    return Owns(voice) && mixer::Get()->Playing(voice.channel) != 0;
}

void AudioDevice::Halt(const AudioVoice& voice) {
    if (Owns(voice)) mixer::Get()->HaltChannel(voice.channel);
}

void AudioDevice::SetVolume(const AudioVoice& voice, float volume) {
    if (Owns(voice)) mixer::Get()->Volume(voice.channel, MixVolume(volume));
}

AudioPlayCapture::AudioPlayCapture() {
    Captures().push_back(this);
}

AudioPlayCapture::~AudioPlayCapture() {
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int AudioPlayCapture::Count(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(),
                      [&](const AudioPlayRecord& r) { return r.clip == clip; }));
}

}  // namespace engine
