// AudioClip: a sound loaded by resource path ("Audio/Baseball" -> assets/Audio/Baseball.wav
// or .ogg), decoded once into the mixer's format and cached for the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    /// The clip at `resourcePath`, from the cache or loaded now (this opens the audio device
    /// if needed). nullptr, with a warning, when no .wav/.ogg file is there or it cannot be
    /// decoded. Without any audio device the clip exists but holds no samples (silent).
    static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
    /// Forgets cached clips (clips still held elsewhere stay valid).
    static void ClearCache();

    AudioClip(std::string path, Mix_Chunk* chunk);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The resource path it was loaded from.
    const std::string& path() const { return path_; }
    /// The last part of the path ("Baseball2").
    std::string name() const;
    /// Length in seconds (0 when it holds no samples).
    float length() const { return length_; }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    std::string path_;
    Mix_Chunk* chunk_;
    float length_ = 0.0f;
};

}  // namespace engine
