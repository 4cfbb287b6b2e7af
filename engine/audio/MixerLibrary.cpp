// The SDL_mixer function table: opened on first use on the desktop, linked in the browser.
#include "engine/audio/MixerLibrary.h"

#include "engine/platform/SharedLibrary.h"

namespace engine::mixer {

const Functions* Get() {
#ifdef __EMSCRIPTEN__
    static const Functions linked{&Mix_OpenAudio,      &Mix_CloseAudio,  &Mix_AllocateChannels,
                                  &Mix_GroupAvailable, &Mix_Volume,      &Mix_PlayChannelTimed,
                                  &Mix_Playing,        &Mix_HaltChannel, &Mix_LoadWAV_RW,
                                  &Mix_FreeChunk,      &Mix_QuerySpec};
    return &linked;
#else
    static const Functions* loaded = []() -> const Functions* {
        // Never closed (a SharedLibrary never is): clips still free their chunks through
        // these functions while the process ends.
        static SharedLibrary library("libSDL2_mixer-2.0.so.0");
        static Functions f{};
        const bool ok = library.Bind(f.OpenAudio, "Mix_OpenAudio") &&
                        library.Bind(f.CloseAudio, "Mix_CloseAudio") &&
                        library.Bind(f.AllocateChannels, "Mix_AllocateChannels") &&
                        library.Bind(f.GroupAvailable, "Mix_GroupAvailable") &&
                        library.Bind(f.Volume, "Mix_Volume") &&
                        library.Bind(f.PlayChannelTimed, "Mix_PlayChannelTimed") &&
                        library.Bind(f.Playing, "Mix_Playing") &&
                        library.Bind(f.HaltChannel, "Mix_HaltChannel") &&
                        library.Bind(f.LoadWAV_RW, "Mix_LoadWAV_RW") &&
                        library.Bind(f.FreeChunk, "Mix_FreeChunk") &&
                        library.Bind(f.QuerySpec, "Mix_QuerySpec");
        return ok ? &f : nullptr;
    }();
    return loaded;
#endif
}

}  // namespace engine::mixer
