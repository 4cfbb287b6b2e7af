// MixerLibrary: the SDL_mixer functions the audio device and its clips use, reached through a
// table. On the desktop SDL_mixer is opened when the game first opens its audio device
// (engine/platform/SharedLibrary), so that the codecs Debian links into it (MOD, MIDI with a
// synthesizer, MP3, FLAC, Ogg, Opus; the game plays WAV and Ogg Vorbis) are not loaded at
// start-up; the browser build links it and fills the table at once.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine::mixer {

struct Functions {
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
    void (*CloseAudio)();
    int (*AllocateChannels)(int channels);
    int (*GroupAvailable)(int tag);
    int (*Volume)(int channel, int volume);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*Playing)(int channel);
    int (*HaltChannel)(int channel);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc);
    void (*FreeChunk)(Mix_Chunk* chunk);
    int (*QuerySpec)(int* frequency, Uint16* format, int* channels);
};

/// The functions, or null (logged once) when SDL_mixer cannot be loaded.
const Functions* Get();

}  // namespace engine::mixer
