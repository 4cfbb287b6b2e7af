// AudioDevice: the process's one sound output over SDL_mixer. Opened on first use; a machine
// without a sound card gets SDL's "dummy" driver and runs silently instead of failing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

/// A voice started on the mixer; the ticket tells it apart from later voices that reuse
/// the same mixer channel.
struct AudioVoice {
    int channel = -1;
    uint64_t ticket = 0;
};

/// One request to play a clip, as the players made it (the dummy driver makes no sound, so
/// tests read these instead).
struct AudioPlayRecord {
    std::string clip;      ///< the clip's resource path ("Audio/Baseball2")
    float volume = 1.0f;   ///< the volume the clip was mixed at, 0..1
    bool oneShot = false;  ///< PlayOneShot (overlapping) rather than Play
    bool loop = false;
};

class AudioDevice {
public:
    /// Opens the device once (idempotent). Tries the platform's driver first, then the
    /// "dummy" driver, logging the fallback once. Returns true when a mixer is open, which
    /// after the fallback is practically always.
    static bool Open();
    /// Stops every voice and closes the mixer; the next Open starts again (tests, shutdown).
    static void Close();
    static bool isOpen();
    /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy"), or "" when closed.
    static std::string driver();
    /// True when what is played cannot be heard (the dummy driver, or no mixer at all).
    static bool silent();

    /// Records a play request for every live AudioPlayCapture.
    static void Record(const AudioPlayRecord& record);

    /// Starts `clip` on a free channel at `volume` (0..1), `loops` extra times (-1: for
    /// ever). An empty voice when the clip has no samples or every channel is busy.
    static AudioVoice StartVoice(const AudioClip& clip, int loops, float volume);
    /// Whether `voice` is still sounding (not ended, halted or replaced).
    static bool IsPlaying(const AudioVoice& voice);
    static void Halt(const AudioVoice& voice);
    static void SetVolume(const AudioVoice& voice, float volume);
};

/// While alive, records every clip that any player starts, in order. Captures nest.
class AudioPlayCapture {
public:
    AudioPlayCapture();
    ~AudioPlayCapture();
    AudioPlayCapture(const AudioPlayCapture&) = delete;
    AudioPlayCapture& operator=(const AudioPlayCapture&) = delete;

    const std::vector<AudioPlayRecord>& records() const { return records_; }
    /// Number of requests for the clip with this resource path.
    int Count(const std::string& clip) const;
    void Clear() { records_.clear(); }

private:
    friend class AudioDevice;
    std::vector<AudioPlayRecord> records_;
};

}  // namespace engine
