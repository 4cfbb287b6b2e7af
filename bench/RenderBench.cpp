// One frame of the benchmarks' field as SDL alone draws it, against the game's own frame: the
// steps of a frame that the game's renderer drew (clip rectangles, and every copy with its
// texture, rectangles and tint) are recorded once and drawn again through the same SDL software
// renderer with nothing of the game between them, in turn with the game's frame, so that the
// ratio of the two is what the game adds to SDL's own cost. The recorded copies use the
// pictures at their drawn size, as the game's renderer makes them: this is the bare frame of the
// same sprites at their size.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/field/GameField.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderModule.h"
#include "framework/Singleton.h"

using namespace engine;
using namespace benchfield;

namespace {

/// Draws the recorded steps through SDL alone.
void DrawBare(SDL_Renderer* r, const std::vector<RenderModule::RecordedStep>& steps) {
    SDL_SetRenderDrawColor(r, 11, 14, 28, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 20, 26, 51, 255);
    const SDL_FRect view{0, 0, 540, 960};
    SDL_RenderFillRectF(r, &view);
    for (const auto& s : steps) {
        if (s.clip) {
            const SDL_Rect clip{static_cast<int>(s.dstX), static_cast<int>(s.dstY),
                                static_cast<int>(s.dstW), static_cast<int>(s.dstH)};
            SDL_RenderSetClipRect(r, &clip);
            continue;
        }
        SDL_SetTextureColorMod(s.texture, s.r, s.g, s.b);
        SDL_SetTextureAlphaMod(s.texture, s.a);
        const SDL_Rect src{s.srcX, s.srcY, s.srcW, s.srcH};
        const SDL_FRect dst{s.dstX, s.dstY, s.dstW, s.dstH};
        if (s.rotated)
            SDL_RenderCopyExF(r, s.texture, &src, &dst, s.angle, nullptr,
                              static_cast<SDL_RendererFlip>(s.flip));
        else
            SDL_RenderCopyF(r, s.texture, &src, &dst);
    }
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderFlush(r);
}

/// range(0) balls. Each iteration draws the game's frame and the bare one in turn and times
/// each, so that the ratio holds on a machine whose speed drifts (shared, loaded): counters
/// `game` and `bare` (seconds a frame) and `ratio` (the sum of the game's over the bare's).
void BM_RenderFrameAgainstBareSdl(benchmark::State& state) {
    Runtime rt;
    RenderModule& render = BuildDrawnField(rt, static_cast<int>(state.range(0)));
    std::vector<RenderModule::RecordedStep> steps;
    render.Draw(rt);  // the pictures at their sizes are made
    render.RecordDraws(&steps);
    render.Draw(rt);
    render.RecordDraws(nullptr);
    SDL_Renderer* r = render.sdlRenderer();
    int copies = 0;
    for (const auto& s : steps) copies += s.clip ? 0 : 1;
    using Clock = std::chrono::steady_clock;
    Clock::duration game{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        render.Draw(rt);
        SDL_RenderFlush(r);
        const auto t1 = Clock::now();
        DrawBare(r, steps);
        const auto t2 = Clock::now();
        game += t1 - t0;
        bare += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game"] = std::chrono::duration<double>(game).count() / n;
    state.counters["bare"] = std::chrono::duration<double>(bare).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(game).count() / std::chrono::duration<double>(bare).count();
    state.counters["copies"] = copies;
    ResetSingletonsForTests();
}

}  // namespace

BENCHMARK(BM_RenderFrameAgainstBareSdl)->Arg(150)->Arg(1000)->Unit(benchmark::kMillisecond);
