// Loading and caching of sound clips.
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <map>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/res/AssetPaths.h"

namespace engine {

namespace {
// Loads sounds by resource path and shares each one through a process-wide map. A load looks in
// the map, then resolves the file, opens the device and decodes; the resulting clip owns its chunk
// and frees it when the last holder lets go.
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
    auto& cache = Cache();
    // Failed loads are not stored, so a missing or undecodable sound is tried and warned about
    // again on each request.
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;

    std::optional<std::string> file = AssetPaths::Resolve(resourcePath, {".wav", ".ogg"});
    if (!file) {
        Log::Warning("Audio: no sound file for \"" + std::string(resourcePath) + "\"");
        return nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    if (AudioDevice::Open()) {
        // The final 1 makes SDL_mixer close the file stream, even when decoding fails.
        chunk = mixer::Get()->LoadWAV_RW(SDL_RWFromFile(file->c_str(), "rb"), 1);
        if (!chunk) {
            Log::Warning("Audio: cannot decode " + *file + ": " + SDL_GetError());
            return nullptr;
        }
    }
    // With no device the chunk is still null, and the silent clip is cached like any other.
    auto clip = std::make_shared<AudioClip>(std::string(resourcePath), chunk);
    cache.emplace(std::string(resourcePath), clip);
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clear();
}

AudioClip::AudioClip(std::string path, Mix_Chunk* chunk) : path_(std::move(path)), chunk_(chunk) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // A chunk exists only once the device opened, which loaded the mixer.
    if (chunk_ && mixer::Get()->QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
        const double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
        // For 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, so 176400 bytes at 44100 Hz last 1
        // second.
        length_ = static_cast<float>(chunk_->alen / bytesPerFrame / freq);
    }
}

AudioClip::~AudioClip() {
    // Mix_FreeChunk halts any voice still playing these samples first.
    if (chunk_) mixer::Get()->FreeChunk(chunk_);
}

std::string AudioClip::name() const {
    auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

}  // namespace engine
